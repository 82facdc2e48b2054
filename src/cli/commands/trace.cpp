#include "cli/commands/trace.hpp"

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "adapter/child_process.hpp"
#include "adapter/http_client.hpp"
#include "adapter/termination_signals.hpp"
#include "cli/commands/collect.hpp"
#include "cli/options/options.hpp"
#include "cli/parser/option_builder.hpp"
#include "cli/run/ostrevane_context.hpp"
#include "cli/run/print_info.hpp"
#include "cli/upload/upload_bundle.hpp"
#include "data/builders/build_stage.hpp"
#include "port/ostrevane_randoms.hpp"
#include "text/control_characters.hpp"

namespace ostrevane::cli::commands {

namespace {

// Reports a failed upload on standard error; a report that fails too (no memory left) is
// dropped, since telemetry must not decide whether the command runs.
void report(io::Terminal& terminal, std::string_view text) noexcept {
  try {
    terminal.printlnError(text::escapeControlCharacters(text));
  } catch (...) {
  }
}

// For an upload starting now: true once a termination signal has come and `grace` has passed
// since then, or since now when the signal came first.
std::function<bool()> abandonAfterSignal(std::chrono::milliseconds grace) {
  const auto start = std::chrono::steady_clock::now();
  return [start, grace] {
    const std::optional<std::chrono::steady_clock::time_point> signalled =
        adapter::terminationSignalTime();
    return signalled && std::chrono::steady_clock::now() >= std::max(*signalled, start) + grace;
  };
}

}  // namespace

Trace::Trace(std::chrono::milliseconds uploadTimeout)
    : OstrevaneCommand("trace"),
      m_uploadTimeout(uploadTimeout),
      // A CI service that cannot be read costs the identity it would give, never the command.
      m_identity(*this, options::IdentitySource::tolerant),
      m_name(*this, parser::textOption("--name").help("Name of the command").required()),
      // At least one word: without a program there is nothing to trace, and finding that out
      // only after the "running" stage was uploaded would leave that stage running for ever.
      m_arguments(
          *this, "ARGUMENTS",
          "Any command to execute and capture metrics about. Use -- to separate collect part from "
          "executed command.",
          1) {}

void Trace::run() {
  run::OstrevaneContext& context = run::ostrevaneContextOf(*this);
  run::printInfo(context);
  io::Clock& clock = context.getClock();

  const std::int64_t t1 = clock.millis();
  std::string parent = m_identity.module().value();
  if (std::optional<std::string> job = context.getEnvironmentContext().jobName()) {
    parent += ": " + *job;
  }
  // Asked before any signal is deferred: with a GitHub token it may be the first question to
  // GitHub, and a cancelled job must not wait for that. Nothing is reported or running yet.
  const port::Submitter submitter =
      options::Options::submitter(context, options::IdentitySource::tolerant);

  // A termination signal (a cancelled job) neither ends the call nor orphans the command: it is
  // forwarded to the child, and the call ends in order once the child has ended.
  adapter::TerminationDeferral deferral;

  // A cancelled job is killed some seconds after its first signal: from then on an upload of
  // the "running" stage is given up on at once, so that the stage that ends it can still be
  // sent, and that one gets `grace` (kUploadTimeAfterSignal) before it is given up on too.
  const auto upload = [&](const data::DataEvent& stage, std::chrono::milliseconds grace) {
    // Telemetry must not decide whether the traced command runs, nor its status: no failure
    // of the upload, whatever it is, leaves here.
    try {
      upload::UploadRequest request{
          {stage}, m_identity.build(), m_identity.sha(), m_identity.ref(), submitter};
      request.progress = upload::Progress::quiet;
      request.totalTimeout = m_uploadTimeout;
      request.abandon = abandonAfterSignal(grace);
      const auto result = upload::uploadBundle(context, request);
      if (result.isFailure() && upload::timedOut(result.failure())) {
        report(context.getTerminal(), "Upload timed out: " + result.failure().message());
      }
    } catch (const std::exception& error) {
      report(context.getTerminal(), error.what());
    } catch (...) {
      report(context.getTerminal(), "Error: an unknown error");
    }
  };
  const auto stage = [&](std::int64_t timestamp, data::DataEventStatus status,
                         std::int64_t startedAt, std::optional<std::int64_t> completedAt) {
    return data::builders::BuildStage(
        port::random(data::DataEventId::factory(), context.getRandoms()), timestamp, status,
        m_name.value(), data::attributes::BuildStageCategory::command, startedAt, completedAt,
        parent);
  };

  upload(stage(t1, data::DataEventStatus::running, t1, std::nullopt), std::chrono::seconds(0));

  const std::int64_t t2 = clock.millis();
  if (const int signal = adapter::receivedTerminationSignal(); signal != 0) {
    // Cancelled before the command started: it never runs, and the stage reported running ends.
    upload(stage(t2, data::DataEventStatus::failed, t2, clock.millis()), kUploadTimeAfterSignal);
    throw ExitRequest(adapter::exitStatusForSignal(signal));
  }
  int status = 0;
  try {
    // What this process printed (the banner) comes before whatever the child writes.
    adapter::flushStandardStreams();
    // A connection that the HTTP client keeps open (a GitHub call's) is close-on-exec.
    status = adapter::ChildProcess::start(m_arguments.value()).wait();
  } catch (const adapter::ChildStartError&) {
    // The stage that was reported running ends as failed; the error then ends the call.
    upload(stage(t2, data::DataEventStatus::failed, t2, clock.millis()), kUploadTimeAfterSignal);
    throw;
  }
  const std::int64_t t3 = clock.millis();
  upload(stage(t2, status == 0 ? data::DataEventStatus::successful : data::DataEventStatus::failed,
               t2, t3),
         kUploadTimeAfterSignal);
  const int signal = adapter::receivedTerminationSignal();
  throw ExitRequest(signal != 0 ? adapter::exitStatusForSignal(signal) : status);
}

}  // namespace ostrevane::cli::commands

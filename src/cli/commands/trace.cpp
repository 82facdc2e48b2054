#include "cli/commands/trace.hpp"

#include <exception>
#include <vector>

#include "adapter/child_process.hpp"
#include "adapter/http_client.hpp"
#include "cli/commands/collect.hpp"
#include "cli/commands/ostrevane_root_command.hpp"
#include "cli/options/options.hpp"
#include "cli/parser/option_builder.hpp"
#include "cli/run/ostrevane_context.hpp"
#include "cli/run/print_info.hpp"
#include "cli/upload/upload_bundle.hpp"
#include "data/builders/build_stage.hpp"
#include "port/ostrevane_randoms.hpp"

namespace ostrevane::cli::commands {

namespace {

// The run ends inside `trace`, so the root command's runAfter never removes the attachments
// directory: this does, on every way out of run().
class AttachmentsRemoval {
 public:
  explicit AttachmentsRemoval(const std::filesystem::path& directory) : m_directory(directory) {}
  AttachmentsRemoval(const AttachmentsRemoval&) = delete;
  AttachmentsRemoval& operator=(const AttachmentsRemoval&) = delete;
  ~AttachmentsRemoval() { deleteTreeQuietly(m_directory); }

 private:
  std::filesystem::path m_directory;
};

}  // namespace

Trace::Trace()
    : OstrevaneCommand("trace"),
      m_identity(*this),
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
  AttachmentsRemoval removal(context.getAttachmentsDir());
  io::Clock& clock = context.getClock();

  const std::int64_t t1 = clock.millis();
  std::string parent = m_identity.module().value();
  if (std::optional<std::string> job = context.getEnvironmentContext().jobName()) {
    parent += ": " + *job;
  }

  const auto upload = [&](const data::DataEvent& stage) {
    const port::Submitter submitter = options::Options::submitter(context);
    try {
      static_cast<void>(upload::uploadBundle(context, {{stage},
                                                       m_identity.build(),
                                                       m_identity.sha(),
                                                       m_identity.ref(),
                                                       submitter,
                                                       upload::Progress::quiet}));
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& error) {
      // Telemetry must not decide whether the traced command runs, nor its status.
      context.getTerminal().printlnError(error.what());
    }
  };
  const auto stage = [&](std::int64_t timestamp, data::DataEventStatus status,
                         std::int64_t startedAt, std::optional<std::int64_t> completedAt) {
    return data::builders::BuildStage(
        port::random(data::DataEventId::factory(), context.getRandoms()), timestamp, status,
        m_name.value(), data::attributes::BuildStageCategory::command, startedAt, completedAt,
        parent);
  };

  upload(stage(t1, data::DataEventStatus::running, t1, std::nullopt));

  const std::int64_t t2 = clock.millis();
  int status = 0;
  try {
    // What this process printed (the banner) comes before whatever the child writes.
    adapter::flushStandardStreams();
    // The child must not inherit the open connection to the service.
    context.handler().closeConnections();
    status = adapter::ChildProcess::start(m_arguments.value()).wait();
  } catch (const adapter::ChildStartError&) {
    // The stage that was reported running ends as failed; the error then ends the call.
    upload(stage(t2, data::DataEventStatus::failed, t2, clock.millis()));
    throw;
  }
  const std::int64_t t3 = clock.millis();
  upload(stage(t2, status == 0 ? data::DataEventStatus::successful : data::DataEventStatus::failed,
               t2, t3));
  throw ExitRequest(status);
}

}  // namespace ostrevane::cli::commands

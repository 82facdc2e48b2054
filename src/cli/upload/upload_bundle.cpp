#include "cli/upload/upload_bundle.hpp"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

#include "adapter/http_client.hpp"
#include "adapter/temporary_path.hpp"
#include "adapter/termination_signals.hpp"
#include "cli/env/ostrevane_cli_environment.hpp"
#include "cli/run/print_info.hpp"
#include "cli/upload/bundle_collector.hpp"
#include "port/identity_limits.hpp"
#include "text/control_characters.hpp"

namespace ostrevane::cli::upload {
namespace {

constexpr std::string_view kArchivePrefix = "ostrevane-bundle";
constexpr std::string_view kArchiveName = "bundle.zip";

using Result = core::OstrevaneResult<CollectResponse>;

// The failure message of a reply that the HTTP client made up for a time-out or a stall (see
// adapter::HttpResponse::reason); a server's own 504 has no reason phrase.
constexpr std::string_view kClientTimeout = "504 Client Error: Client Timeout";

void requireIdentityLengths(const UploadRequest& request) {
  const auto check = [](std::string_view name, std::string_view value) {
    if (value.size() > port::kMaxIdentityValueLength) {
      throw std::length_error("Value of " + std::string(name) +
                              " too long: " + std::to_string(value.size()) + " bytes (limit " +
                              std::to_string(port::kMaxIdentityValueLength) + ")");
    }
  };
  check("--org", request.build.orgId().value());
  check("--project", request.build.projectId().value());
  check("--module", request.build.moduleId().value());
  check("--build", request.build.buildId().value());
  if (request.sha) {
    check("--sha", request.sha->value());
  }
  if (request.ref) {
    check("--ref", request.ref->value());
  }
  check("the submitter", request.submitter.id());
}

}  // namespace

bool timedOut(const core::OstrevaneFailure& failure) {
  return std::holds_alternative<core::CliError>(failure.kind()) &&
         failure.message().starts_with(kClientTimeout);
}

Result uploadBundle(run::RunContext& context, const UploadRequest& request,
                    const UploadDirectories& directories) {
  requireIdentityLengths(request);
  const bool quiet = request.progress == Progress::quiet;
  io::Terminal& terminal = context.getTerminal();
  // The progress line stays open until the outcome ends it; an error raised meanwhile ends
  // it with a line end, and so does a termination signal that ends the process, so that
  // whatever is printed next starts a line of its own.
  std::optional<adapter::OpenOutputLine> openLine;
  // Runs `print`, which ends the progress line when it is open.
  const auto endLine = [&](const std::function<void()>& print) {
    if (openLine) {
      openLine->end(print);
      openLine.reset();
    } else {
      print();
    }
  };
  const auto maybePrintln = [&](const std::string& text) {
    if (!quiet) {
      endLine([&] { terminal.println(text); });
    }
  };
  struct EndOpenLine {
    io::Terminal& terminal;
    std::optional<adapter::OpenOutputLine>& open;
    ~EndOpenLine() {
      if (open) {
        open->end([this] { terminal.println(""); });
      }
    }
  } endOpenLine{terminal, openLine};

  // Removed when this call ends, whatever the way out. The archive is written through a
  // temporary file beside it, which a termination signal must find there too: the two have a
  // directory of their own.
  const adapter::TemporaryPath archiveDirectory =
      adapter::TemporaryPath::createDirectory(kArchivePrefix, directories.temporaryDirectory);
  const std::filesystem::path archive = archiveDirectory.path() / kArchiveName;

  // The base URI may carry user information ("user:secret@"): never print it.
  if (!quiet) {
    openLine.emplace([&] {
      terminal.print("Collecting events to " + core::maskUserInfo(context.uris().baseUri()) +
                     " ... ");
    });
  }

  std::optional<port::ApiKey> apiKey;
  try {
    apiKey = env::ostrevaneApiKey().read(context.env());
  } catch (const env::EnvironmentVariableError& error) {
    maybePrintln(error.what());
    return Result::failure(core::CliError{error.what()});
  }

  if (context.getVerbose()) {
    // A verbose line ends it.
    endLine([&] { run::logVerbose(context, "Collecting bundled events"); });
  }

  // A member cut at the bound is said on standard error, on a line of its own.
  BundleCollector collector(context, directories, [&](const std::string& line) {
    if (openLine) {
      openLine->end([&] { terminal.println(""); });
      openLine.reset();
    }
    terminal.printlnError(line);
  });
  core::OstrevaneResult<void> assembled =
      request.spool != nullptr ? collector.collectBundle(archive, *request.spool, request.rewrite)
                               : collector.collectBundle(archive, request.events);
  if (assembled.isFailure()) {
    maybePrintln(assembled.failure().message());
    return Result::failure(assembled.failure());
  }

  adapter::HttpRequest http;
  http.method = "POST";
  http.uri = context.uris()
                 .collectBundle(request.build, request.submitter, request.sha, request.ref)
                 .toString();
  http.headers.push_back(
      adapter::HttpHeader{std::string(env::kOstrevaneApiKeyHeader), apiKey->revealForHeader()});
  http.body =
      adapter::MultipartFilePart{"bundle", "bundle.zip", "application/octet-stream", archive};
  http.totalTimeout = request.totalTimeout;
  http.abandon = request.abandon;
  // The service must get the bundle once: on a connection that a GitHub call or an earlier
  // upload left open, curl would send it again by itself if the service dropped that connection.
  http.ownConnection = true;
  // The client opens the archive for the request and closes it before it returns.
  const adapter::HttpResponse response = context.handler().send(http);

  if (response.status == 200) {
    maybePrintln("done");
    CollectResponse reply = collectResponseBody(response.body);
    if (reply.build) {
      // The address is the service's text: a line break or escape sequence in it must not
      // reach the CI log as such.
      maybePrintln("Build: " + text::escapeControlCharacters(core::maskUserInfo(*reply.build)));
    }
    return Result::success(std::move(reply));
  }
  maybePrintln("[" + std::to_string(response.status) + "]");
  return Result::failure(core::CliError{std::to_string(response.status) + " " + response.reason});
}

}  // namespace ostrevane::cli::upload

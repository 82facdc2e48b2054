#include "cli/upload/upload_bundle.hpp"

#include <stdexcept>
#include <string>

#include "adapter/http_client.hpp"
#include "adapter/temporary_path.hpp"
#include "cli/env/ostrevane_cli_environment.hpp"
#include "cli/run/print_info.hpp"
#include "cli/upload/bundle_collector.hpp"

namespace ostrevane::cli::upload {
namespace {

constexpr std::string_view kArchivePrefix = "ostrevane-bundle";
constexpr std::string_view kArchiveSuffix = ".zip";

using Result = core::OstrevaneResult<CollectResponse>;

Result collectWith(run::Infrastructure& infra, const core::ApiUris& uris,
                   const env::Environment& env, adapter::HttpClient& handler,
                   const std::vector<data::DataEvent>& dataEvents,
                   const core::BuildDescriptor& build, const std::optional<port::CommitSHA>& sha,
                   const std::optional<port::CommitRef>& ref, const port::Submitter& submitter,
                   bool quiet, const UploadDirectories& directories) {
  io::Terminal& terminal = infra.getTerminal();
  const auto maybePrint = [&](const std::string& text) {
    if (!quiet) {
      terminal.print(text);
    }
  };
  const auto maybePrintln = [&](const std::string& text) {
    if (!quiet) {
      terminal.println(text);
    }
  };

  // Removed when this call ends, whatever the way out.
  adapter::TemporaryPath archive = adapter::TemporaryPath::createFile(
      kArchivePrefix, kArchiveSuffix, directories.temporaryDirectory);

  // The base URI may carry user information ("user:secret@"): never print it.
  maybePrint("Collecting events to " + core::maskUserInfo(uris.baseUri()) + " ... ");

  std::optional<port::ApiKey> apiKey;
  try {
    apiKey = env::ostrevaneApiKey().read(env);
  } catch (const env::EnvironmentVariableError& error) {
    maybePrintln(error.what());
    return Result::failure(core::CliError{error.what()});
  }

  run::logVerbose(infra, "Collecting bundled events");

  core::OstrevaneResult<void> assembled =
      BundleCollector(infra, directories).collectBundle(archive.path(), dataEvents);
  if (assembled.isFailure()) {
    maybePrintln(assembled.failure().message());
    return Result::failure(assembled.failure());
  }

  adapter::HttpRequest request;
  request.method = "POST";
  request.uri = uris.collectBundle(build, submitter, sha, ref).toString();
  request.headers.push_back(
      adapter::HttpHeader{std::string(env::kOstrevaneApiKeyHeader), apiKey->revealForHeader()});
  request.body = adapter::MultipartFilePart{"bundle", "bundle.zip", "application/octet-stream",
                                            archive.path()};
  // The client opens the archive for the request and closes it before it returns.
  const adapter::HttpResponse response = handler.send(request);

  if (response.status == 200) {
    maybePrintln("done");
    CollectResponse reply = collectResponseBody(response.body);
    if (reply.build) {
      maybePrintln("Build: " + core::maskUserInfo(*reply.build));
    }
    return Result::success(std::move(reply));
  }
  maybePrintln("[" + std::to_string(response.status) + "]");
  return Result::failure(core::CliError{std::to_string(response.status) + " " + response.reason});
}

}  // namespace

Result collectEvents(commands::OstrevaneCommand& command, const core::ApiUris& uris,
                     const env::Environment& env, adapter::HttpClient& handler,
                     const std::vector<data::DataEvent>& dataEvents,
                     const core::BuildDescriptor& build, const std::optional<port::CommitSHA>& sha,
                     const std::optional<port::CommitRef>& ref, const port::Submitter& submitter,
                     bool quiet, const UploadDirectories& directories) {
  auto infra = command.callContext().objectAs<run::Infrastructure>();
  if (!infra) {
    throw std::logic_error("command " + command.name() + " uploads without a run context");
  }
  return collectWith(*infra, uris, env, handler, dataEvents, build, sha, ref, submitter, quiet,
                     directories);
}

}  // namespace ostrevane::cli::upload

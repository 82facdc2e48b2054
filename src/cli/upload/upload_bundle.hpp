#pragma once

#include <optional>
#include <vector>

#include "cli/commands/ostrevane_command.hpp"
#include "cli/env/environment.hpp"
#include "cli/upload/collect_response.hpp"
#include "cli/upload/upload_directories.hpp"
#include "core/api_uris.hpp"
#include "core/build_descriptor.hpp"
#include "core/ostrevane_result.hpp"
#include "data/data_event.hpp"
#include "port/commit_ref.hpp"
#include "port/commit_sha.hpp"
#include "port/submitter.hpp"

namespace ostrevane::adapter {
class HttpClient;
}

namespace ostrevane::cli::upload {

// The one upload of the program. Has the bundle of `dataEvents` assembled (BundleCollector) in
// a temporary archive file ("ostrevane-bundle…zip", removed on every way out) and sends it in
// one POST to uris.collectBundle(build, submitter, sha, ref) with the API key of
// "OSTREVANE_API_KEY" in the "Ostrevane-Api-Key" header and one multipart part "bundle"
// ("bundle.zip", "application/octet-stream"). The run context is the calling command's context
// object (an Infrastructure). Unless `quiet`, it prints "Collecting events to <base URI> ... "
// (user information masked), then "done" and "Build: <address>" when the reply gives one, or
// instead of "done" the failure's message or "[<status>]".
//
// Returns the service's reply for status 200; a CliError for an API key that cannot be read
// (the environment-variable message) and for any other status ("<status> <reason>", the
// reason empty for a server's reply); a failed validation's EventValidationFailed unchanged.
// Raises everything else: the assembly's errors, the HTTP client's transport errors, a 200
// body that is not the expected JSON. The API key is never printed or logged.
core::OstrevaneResult<CollectResponse> collectEvents(
    commands::OstrevaneCommand& command, const core::ApiUris& uris, const env::Environment& env,
    adapter::HttpClient& handler, const std::vector<data::DataEvent>& dataEvents,
    const core::BuildDescriptor& build, const std::optional<port::CommitSHA>& sha,
    const std::optional<port::CommitRef>& ref, const port::Submitter& submitter, bool quiet,
    const UploadDirectories& directories = UploadDirectories::ofProcess());

}  // namespace ostrevane::cli::upload

#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "cli/run/run_context.hpp"
#include "cli/upload/collect_response.hpp"
#include "cli/upload/event_spool.hpp"
#include "cli/upload/upload_directories.hpp"
#include "core/build_descriptor.hpp"
#include "core/ostrevane_result.hpp"
#include "data/data_event.hpp"
#include "port/commit_ref.hpp"
#include "port/commit_sha.hpp"
#include "port/submitter.hpp"

namespace ostrevane::cli::upload {

// Whether an upload prints its progress lines.
enum class Progress { shown, quiet };

// What one upload sends: the events and the build they belong to.
struct UploadRequest {
  std::vector<data::DataEvent> events;
  core::BuildDescriptor build;
  std::optional<port::CommitSHA> sha;
  std::optional<port::CommitRef> ref;
  port::Submitter submitter;
  Progress progress = Progress::shown;
  // Bounds the whole exchange in place of the HTTP client's own total time-out: for a small
  // upload that must not hold the job when the service is dead.
  std::optional<std::chrono::milliseconds> totalTimeout{};
  // When set, the events are those of the spool (`events` is then not looked at), each
  // passed through `rewrite` when that is given.
  EventSpool* spool = nullptr;
  std::function<data::DataEvent(data::DataEvent&&)> rewrite{};
  // When set, the exchange is given up once this answers true (adapter::HttpRequest::abandon).
  std::function<bool()> abandon{};
};

// The one upload of the program: assembles the bundle of `request.events` in a temporary
// archive (removed on every way out) and sends it in one POST to the context's service with
// the API key from the context's environment. With Progress::shown it prints where it sends
// to, then "done" and the build's address (control characters escaped), or the failure; the
// line of a member cut at the bound (see BundleCollector) goes to standard error meanwhile,
// after a line end that ends the open progress line. The API key is never printed or logged.
//
// Returns the service's reply for status 200; a CliError for an API key that cannot be read
// and for any other status; a failed validation unchanged. Raises, before anything is printed,
// std::length_error for an identity value over 64 KiB ("Value of --module too long: <n> bytes
// (limit 65536)"); raises the assembly's errors, the HTTP client's transport errors and a 200
// body that is not the expected reply.
// True for the failure of an upload that the HTTP client gave up on as timed out or stalled.
bool timedOut(const core::OstrevaneFailure& failure);

core::OstrevaneResult<CollectResponse> uploadBundle(
    run::RunContext& context, const UploadRequest& request,
    const UploadDirectories& directories = UploadDirectories::ofProcess());

}  // namespace ostrevane::cli::upload

/*
 * Reads the jobs of one run attempt by following the "Link" header from page to page, collecting
 * them into a single WorkflowJobs. The first reply also gives the announced total, which is
 * compared with the collected count once paging ends. A reply status that maps to a failure ends
 * the whole call, while a next address that cannot be followed only ends the paging and keeps the
 * jobs read so far. The request, text and hash of the call object are built here too.
 */
#include "cli/github/get_workflow_jobs_for_attempt.hpp"

#include <cstdint>
#include <exception>
#include <iterator>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

#include "cli/github/link_header.hpp"
#include "core/record_hash.hpp"
#include "core/record_text.hpp"
#include "port/uri.hpp"
#include "text/error_kinds.hpp"
#include "text/utf8.hpp"
#include "util/json_codec.hpp"

namespace ostrevane::cli::github {

namespace {

// The count of jobs that the first page of a run's jobs announces.
struct JobsTotal {
  std::optional<std::int64_t> total_count;

  static constexpr auto jsonMembers() {
    return std::tuple{util::member("total_count", &JobsTotal::total_count)};
  }
};

// The reply's "total_count" when it is a 2xx reply that has a readable one; the reply's own
// reading reports what else is wrong with it.
std::optional<std::int64_t> totalCountOf(const adapter::HttpResponse& reply) {
  // Runs before mapReply has judged the status, so error replies and empty bodies must pass
  // through here quietly.
  if (reply.status < 200 || reply.status > 299 || reply.body.empty()) {
    return std::nullopt;
  }
  try {
    const std::optional<std::int64_t> total =
        util::CoreJson.asA<JobsTotal>(text::toValidUtf8(reply.body)).total_count;
    // Zero and negative totals count as absent, which keeps the later cast to an unsigned type
    // from turning -1 into a huge count.
    return total && *total > 0 ? total : std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

GitHubRequest GetWorkflowJobsForAttempt::toRequest() const {
  // For acme/shop, run 42, attempt 2 the path is
  // "/repos/acme/shop/actions/runs/42/attempts/2/jobs". The query stays separate because the
  // client joins it to the API base's own query.
  return GitHubRequest{"GET",
                       "/repos/" + m_repoPath + "/actions/runs/" + std::to_string(m_workflowRunId) +
                           "/attempts/" + std::to_string(m_attempt) + "/jobs",
                       "per_page=" + std::to_string(kPageSize)};
}

std::string GetWorkflowJobsForAttempt::toString() const {
  return core::RecordText("GetWorkflowJobsForAttempt")
      .field("repoPath", m_repoPath)
      .field("workflowRunId", std::to_string(m_workflowRunId))
      .field("attempt", std::to_string(m_attempt))
      .str();
}

GitHubResult<WorkflowJobs> getWorkflowJobsForAttempt(GitHubClient& client,
                                                     const std::string& repoPath,
                                                     std::int64_t workflowRunId,
                                                     std::int64_t attempt) {
  using Call = GetWorkflowJobsForAttempt;
  const Call call(repoPath, workflowRunId, attempt);
  const GitHubRequest request = call.toRequest();
  adapter::HttpResponse reply = client.send(request);
  // Must be taken before the loop, which overwrites `reply` with later pages.
  const std::optional<std::int64_t> total = totalCountOf(reply);
  std::string target = request.path + "?" + request.query;
  // The addresses read, so that a "next" address that names one again ends the paging rather
  // than reading the same jobs once more.
  std::set<std::string> read{client.resolve(request)};
  std::vector<GitHubWorkflowJob> jobs;
  int page = 1;
  // `page` grows only when another page was fetched, so after a break it equals the number of
  // pages read.
  for (;; ++page) {
    GitHubResult<WorkflowJobs> result = Call::mapReply(request.method, target, reply);
    if (result.isFailure()) {
      // A failure on a later page discards the jobs already collected; no partial list is
      // returned.
      return result;
    }
    const auto& pageJobs = result.value().jobs;
    jobs.insert(jobs.end(), pageJobs.begin(), pageJobs.end());

    const std::optional<std::string> next = nextPageLink(reply.headers);
    if (!next) {
      break;
    }
    // The address comes from the reply: it is never shown, and the token goes only to the
    // API's own origin (a reply could name any host).
    const auto stop = [&](std::string_view why) {
      client.logVerbose("GitHub workflow jobs: " + std::string(why) + ", so " +
                        std::to_string(jobs.size()) + " jobs of " + std::to_string(page) +
                        (page == 1 ? " page" : " pages") + " are read");
    };
    if (pageJobs.empty()) {
      stop("a page holds no jobs");
      break;
    }
    // Page 100 is still kept, but no 101st is requested. This also bounds a chain of ever new
    // addresses.
    if (page == Call::kMaxPages) {
      stop("the reply names more pages than " + std::to_string(Call::kMaxPages));
      break;
    }
    std::optional<port::Uri> address;
    try {
      address = port::Uri::of(*next);
    } catch (const InvalidArgument&) {
      stop("the next page's address is not a URI");
      break;
    }
    // sendWithinApi would throw for such an address; checking first lets the call end with the
    // jobs it has.
    if (!client.isOnApiOrigin(*address)) {
      stop("the next page is not on the API's host");
      break;
    }
    // Addresses are compared as exact text, so a page spelled differently counts as new.
    if (!read.insert(*next).second) {
      stop("the next page's address names a page already read");
      break;
    }
    // Keeps a failure of the coming page named by that page's own path and query.
    target = address->path();
    if (address->query()) {
      target += "?" + *address->query();
    }
    reply = client.sendWithinApi(*next);
  }
  // With a total of 250 and paging stopped after two pages of 100, the notice reads "200 of the
  // run's 250 jobs are read (2 pages)".
  if (total && static_cast<std::uint64_t>(*total) > jobs.size()) {
    client.notice("GitHub workflow jobs: " + std::to_string(jobs.size()) + " of the run's " +
                  std::to_string(*total) + " jobs are read (" + std::to_string(page) +
                  (page == 1 ? " page" : " pages") + ")");
  }
  return GitHubResult<WorkflowJobs>::success(WorkflowJobs{std::move(jobs)});
}

}  // namespace ostrevane::cli::github

std::size_t std::hash<ostrevane::cli::github::GetWorkflowJobsForAttempt>::operator()(
    const ostrevane::cli::github::GetWorkflowJobsForAttempt& call) const noexcept {
  // Covers the same three fields as operator==, so equal calls hash alike.
  std::size_t seed = 0;
  ostrevane::core::hashCombine(seed, std::hash<std::string>{}(call.repoPath()));
  ostrevane::core::hashCombine(seed, std::hash<std::int64_t>{}(call.workflowRunId()));
  ostrevane::core::hashCombine(seed, std::hash<std::int64_t>{}(call.attempt()));
  return seed;
}

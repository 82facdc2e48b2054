#include "cli/github/get_workflow_jobs_for_attempt.hpp"

#include <iterator>
#include <optional>
#include <utility>

#include "cli/github/link_header.hpp"
#include "core/record_hash.hpp"
#include "core/record_text.hpp"
#include "port/uri.hpp"
#include "text/error_kinds.hpp"

namespace ostrevane::cli::github {

GitHubRequest GetWorkflowJobsForAttempt::toRequest() const {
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
  std::string target = request.path + "?" + request.query;
  std::vector<GitHubWorkflowJob> jobs;
  for (int page = 1;; ++page) {
    GitHubResult<WorkflowJobs> result = Call::mapReply(request.method, target, reply);
    if (result.isFailure()) {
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
    if (!client.isOnApiOrigin(*address)) {
      stop("the next page is not on the API's host");
      break;
    }
    target = address->path();
    if (address->query()) {
      target += "?" + *address->query();
    }
    reply = client.sendWithinApi(*next);
  }
  return GitHubResult<WorkflowJobs>::success(WorkflowJobs{std::move(jobs)});
}

}  // namespace ostrevane::cli::github

std::size_t std::hash<ostrevane::cli::github::GetWorkflowJobsForAttempt>::operator()(
    const ostrevane::cli::github::GetWorkflowJobsForAttempt& call) const noexcept {
  std::size_t seed = 0;
  ostrevane::core::hashCombine(seed, std::hash<std::string>{}(call.repoPath()));
  ostrevane::core::hashCombine(seed, std::hash<std::int64_t>{}(call.workflowRunId()));
  ostrevane::core::hashCombine(seed, std::hash<std::int64_t>{}(call.attempt()));
  return seed;
}

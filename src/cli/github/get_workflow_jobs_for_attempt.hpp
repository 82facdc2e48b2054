#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "cli/github/github_client.hpp"
#include "cli/github/github_model.hpp"
#include "cli/github/github_workflow_job.hpp"
#include "cli/github/non_null_github_action.hpp"
#include "cli/github/remote_failure.hpp"
#include "util/json_record.hpp"

namespace ostrevane::cli::github {

// The reply of the jobs call; every member but "jobs" (such as "total_count") is skipped.
struct WorkflowJobs {
  static constexpr std::string_view kName = "WorkflowJobs";

  std::vector<GitHubWorkflowJob> jobs;

  static constexpr auto jsonMembers() {
    return std::tuple{util::member("jobs", &WorkflowJobs::jobs)};
  }

  std::string toString() const { return modelText(*this); }
  bool operator==(const WorkflowJobs&) const = default;
};

using WorkflowJobsJsonAdapter = util::JsonAdapter<WorkflowJobs>;

// The call for the jobs of one attempt of a run: GET "/repos/" + repoPath + "/actions/runs/"
// + id + "/attempts/" + attempt + "/jobs", asking for the largest page GitHub gives
// ("per_page=100").
class GetWorkflowJobsForAttempt final : public NonNullGitHubAction<WorkflowJobs> {
 public:
  static constexpr int kPageSize = 100;
  // Pages read at most (GitHub reports a run's jobs in well under this).
  static constexpr int kMaxPages = 100;

  GetWorkflowJobsForAttempt(std::string repoPath, std::int64_t workflowRunId, std::int64_t attempt)
      : m_repoPath(std::move(repoPath)), m_workflowRunId(workflowRunId), m_attempt(attempt) {}

  const std::string& repoPath() const noexcept { return m_repoPath; }
  std::int64_t workflowRunId() const noexcept { return m_workflowRunId; }
  std::int64_t attempt() const noexcept { return m_attempt; }

  GitHubRequest toRequest() const override;

  // "GetWorkflowJobsForAttempt(repoPath=acme/shop, workflowRunId=42, attempt=2)"
  std::string toString() const;
  bool operator==(const GetWorkflowJobsForAttempt& other) const {
    return m_repoPath == other.m_repoPath && m_workflowRunId == other.m_workflowRunId &&
           m_attempt == other.m_attempt;
  }

 private:
  std::string m_repoPath;
  std::int64_t m_workflowRunId;
  std::int64_t m_attempt;
};

// All jobs of the attempt, page after page in reply order, each id once (a job whose id was read
// on an earlier page is left out; jobs without an id are all kept), or the remote failure of the
// first page answered with a status outside 200 to 299 (its `uri` is the page's request target,
// path and query). Further pages are those that a reply's "Link" header names as rel="next"; one
// is requested, with the token, only when its address is on the API's origin and names no page
// already read, and after a page that brings a job not read before; else paging stops and one
// verbose line says why (the jobs read until then are the result). When fewer jobs are read than
// the first page's "total_count", the client's notice line gives both counts. A page that does
// not decode throws the reader's error; the client's transport errors pass.
GitHubResult<WorkflowJobs> getWorkflowJobsForAttempt(GitHubClient& client,
                                                     const std::string& repoPath,
                                                     std::int64_t workflowRunId,
                                                     std::int64_t attempt);

}  // namespace ostrevane::cli::github

template <>
struct std::hash<ostrevane::cli::github::GetWorkflowJobsForAttempt> {
  std::size_t operator()(
      const ostrevane::cli::github::GetWorkflowJobsForAttempt& call) const noexcept;
};

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "cli/github/github_client.hpp"
#include "cli/github/github_workflow_run.hpp"
#include "cli/github/non_null_github_action.hpp"
#include "cli/github/remote_failure.hpp"

namespace ostrevane::cli::github {

// The call for one workflow run: GET "/repos/" + repoPath + "/actions/runs/" + id.
class GetWorkflowRun final : public NonNullGitHubAction<GitHubWorkflowRun> {
 public:
  // `repoPath` is the owner's login, "/" and the repository's name, inserted as it is.
  GetWorkflowRun(std::string repoPath, std::int64_t workflowRunId)
      : m_repoPath(std::move(repoPath)), m_workflowRunId(workflowRunId) {}

  const std::string& repoPath() const noexcept { return m_repoPath; }
  std::int64_t workflowRunId() const noexcept { return m_workflowRunId; }

  GitHubRequest toRequest() const override;

  // "GetWorkflowRun(repoPath=acme/shop, workflowRunId=42)"
  std::string toString() const;
  bool operator==(const GetWorkflowRun& other) const {
    return m_repoPath == other.m_repoPath && m_workflowRunId == other.m_workflowRunId;
  }

 private:
  std::string m_repoPath;
  std::int64_t m_workflowRunId;
};

// The run, or the remote failure of a status outside 200 to 299. A reply that does not
// decode into a run throws the reader's error; the HTTP client's transport errors pass.
GitHubResult<GitHubWorkflowRun> getWorkflowRun(GitHubClient& client, const std::string& repoPath,
                                               std::int64_t workflowRunId);

}  // namespace ostrevane::cli::github

template <>
struct std::hash<ostrevane::cli::github::GetWorkflowRun> {
  std::size_t operator()(const ostrevane::cli::github::GetWorkflowRun& call) const noexcept;
};

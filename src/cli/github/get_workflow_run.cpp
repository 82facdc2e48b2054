/*
 * Builds the GET for a single workflow run and passes it to the client, whose perform sends it and
 * maps the reply to a run or a remote failure.
 */
#include "cli/github/get_workflow_run.hpp"

#include "core/record_hash.hpp"
#include "core/record_text.hpp"

namespace ostrevane::cli::github {

GitHubRequest GetWorkflowRun::toRequest() const {
  return GitHubRequest{
      "GET", "/repos/" + m_repoPath + "/actions/runs/" + std::to_string(m_workflowRunId), ""};
}

std::string GetWorkflowRun::toString() const {
  return core::RecordText("GetWorkflowRun")
      .field("repoPath", m_repoPath)
      .field("workflowRunId", std::to_string(m_workflowRunId))
      .str();
}

GitHubResult<GitHubWorkflowRun> getWorkflowRun(GitHubClient& client, const std::string& repoPath,
                                               std::int64_t workflowRunId) {
  return client.perform(GetWorkflowRun(repoPath, workflowRunId));
}

}  // namespace ostrevane::cli::github

std::size_t std::hash<ostrevane::cli::github::GetWorkflowRun>::operator()(
    const ostrevane::cli::github::GetWorkflowRun& call) const noexcept {
  // Mixes the same two fields that operator== compares, so equal calls hash alike; a field hashed
  // here but not compared there would break that.
  std::size_t seed = 0;
  ostrevane::core::hashCombine(seed, std::hash<std::string>{}(call.repoPath()));
  ostrevane::core::hashCombine(seed, std::hash<std::int64_t>{}(call.workflowRunId()));
  return seed;
}

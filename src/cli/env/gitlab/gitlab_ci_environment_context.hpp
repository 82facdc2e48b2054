#pragma once

#include "cli/env/environment.hpp"
#include "cli/env/environment_context.hpp"

namespace ostrevane::cli::env::gitlab {

// The form for a GitLab CI job, read from its predefined variables (no API calls, no events of
// its own). Every operation reads its variables afresh; a required variable that is missing or
// malformed fails the operation with its EnvironmentVariableError. The environment outlives it.
class GitLabCIEnvironmentContext final : public EnvironmentContext {
 public:
  explicit GitLabCIEnvironmentContext(const Environment& env) : m_env(&env) {}

  // "CI_PIPELINE_ID" "_" "CI_PIPELINE_IID", texts unchanged.
  std::optional<port::BuildId> buildId() override;
  CollectionType collectionType() override { return CollectionType::none; }
  std::string describe() override { return "GitLab CI"; }
  std::vector<data::DataEvent> events() override { return {}; }
  // API base "CI_API_V4_URL", public base "CI_SERVER_URL", both without user information, no
  // avatar base; absent on any error.
  std::optional<data::attributes::GitAttributes> gitAttributes() override;
  // "CI_JOB_NAME", which is required.
  std::optional<std::string> jobName() override;
  // "GITLAB_CI" is exactly "true".
  bool matchesEnvironment() override;
  // "CI_PIPELINE_NAME" unchanged when set and not blank, else "Build Pipeline".
  std::optional<port::ModuleId> moduleId() override;
  // "CI_PROJECT_PATH" before its first "/".
  std::optional<port::OrgId> orgId() override;
  // "CI_PROJECT_PATH" after its first "/" (empty, and so rejected, without one).
  std::optional<port::ProjectId> projectId() override;
  // "refs/heads/" + "CI_COMMIT_BRANCH"; absent when the branch is not set (tag and
  // merge-request pipelines).
  std::optional<port::CommitRef> ref() override;
  std::optional<port::CommitSHA> sha() override;
  // Type "GitLabCI" and the job's page "CI_JOB_URL" without user information; absent on any
  // error.
  std::optional<data::attributes::SourceAttributes> sourceAttributes() override;
  // "user:" + "GITLAB_USER_LOGIN", not validated.
  port::Submitter submitter() override;

 private:
  const Environment* m_env;
};

}  // namespace ostrevane::cli::env::gitlab

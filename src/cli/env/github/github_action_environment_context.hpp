#pragma once

#include "cli/env/environment.hpp"
#include "cli/env/environment_context.hpp"

namespace ostrevane::cli::env::github {

// The form for a GitHub Actions job read from its variables alone (no API calls, no events of
// its own). Every operation reads its variables afresh; a required variable that is missing or
// malformed fails the operation with its EnvironmentVariableError. The environment outlives it.
class GitHubActionEnvironmentContext final : public EnvironmentContext {
 public:
  explicit GitHubActionEnvironmentContext(const Environment& env) : m_env(&env) {}

  // "GITHUB_RUN_ID" "_" "GITHUB_RUN_ATTEMPT", both in plain decimal.
  std::optional<port::BuildId> buildId() override;
  CollectionType collectionType() override { return CollectionType::none; }
  std::string describe() override { return "GitHub Action"; }
  std::vector<data::DataEvent> events() override { return {}; }
  // API and public base from the variables without their user information, the avatar base
  // built in; absent on any error.
  std::optional<data::attributes::GitAttributes> gitAttributes() override;
  // "OSTREVANE_GITHUB_JOB_NAME", which is required.
  std::optional<std::string> jobName() override;
  // "CI" and "GITHUB_WORKFLOW" both set, to anything.
  bool matchesEnvironment() override;
  // ModuleId::moduleIdFrom of "GITHUB_WORKFLOW" (of "" when unset).
  std::optional<port::ModuleId> moduleId() override;
  // The first "/"-separated part of "GITHUB_REPOSITORY".
  std::optional<port::OrgId> orgId() override;
  // The last "/"-separated part of "GITHUB_REPOSITORY".
  std::optional<port::ProjectId> projectId() override;
  std::optional<port::CommitRef> ref() override;
  std::optional<port::CommitSHA> sha() override;
  // Type GitHubAction and the run's page as URL (no user information); absent on any error.
  std::optional<data::attributes::SourceAttributes> sourceAttributes() override;
  // "user:" + "GITHUB_TRIGGERING_ACTOR", not validated.
  port::Submitter submitter() override;

 private:
  const Environment* m_env;
};

}  // namespace ostrevane::cli::env::github

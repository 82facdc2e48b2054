#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/config/ostrevane_config.hpp"
#include "cli/env/environment.hpp"
#include "cli/env/environment_context.hpp"
#include "cli/env/github/github_action_environment_context.hpp"
#include "cli/github/commit_data_events.hpp"
#include "cli/github/get_commit.hpp"
#include "cli/github/github_client.hpp"
#include "cli/github/github_token.hpp"
#include "cli/github/github_workflow_job.hpp"
#include "cli/github/github_workflow_run.hpp"
#include "cli/github/workflow_job_data_events.hpp"
#include "cli/github/workflow_run_data_events.hpp"
#include "cli/io/clock.hpp"

namespace ostrevane::adapter {
class HttpClient;
}
namespace ostrevane::port {
class OstrevaneRandoms;
}

namespace ostrevane::cli::env::github {

// A failed read of the workflow run or of its jobs, or a GitHub client asked for without a
// token. Nothing handles it: it ends the run.
class GitHubContextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How the context's events are made from what it reads: the run's events, one job's events
// (with the completion time to use where the job has none) and the commit's events. By
// default the build stages and the commit event of the GitHub integration.
struct GitHubEventMakers {
  using Run = ostrevane::cli::github::GitHubWorkflowRun;
  using Job = ostrevane::cli::github::GitHubWorkflowJob;
  using Commit = ostrevane::cli::github::GitHubCommit;

  std::function<std::vector<data::DataEvent>(const Run&, io::Clock&, port::OstrevaneRandoms&)> run{
      &ostrevane::cli::github::WorkflowRunDataEvents::dataEvents};
  std::function<std::vector<data::DataEvent>(const Job&, const Run&, port::OstrevaneRandoms&,
                                             std::int64_t fallbackMillis)>
      job{&ostrevane::cli::github::WorkflowJobDataEvents::dataEvents};
  std::function<std::vector<data::DataEvent>(const Commit&, const std::string& repoPath,
                                             const port::CommitRef&, std::int64_t fallbackMillis,
                                             port::OstrevaneRandoms&)>
      commit{&ostrevane::cli::github::CommitDataEvents::dataEvents};
};

// The form for a GitHub Actions job whose configuration enables the `githubAction` collection
// and that has a GitHub API token. Its identity defaults and submitter come from the workflow
// run read from the GitHub REST API (once, on first use, then held); its events are the run's,
// its jobs' and its commit's. The job name and the attribute groups are the plain GitHub
// Actions form's. The token appears in no message, verbose line or event.
//
// The collaborators outlive the context. `logVerbose` receives the context's verbose lines.
class GitHubActionWithTokenEnvironmentContext final : public EnvironmentContext {
 public:
  using VerboseLog = std::function<void(std::string_view message)>;

  GitHubActionWithTokenEnvironmentContext(const Environment& env, io::Clock& clock,
                                          port::OstrevaneRandoms& randoms,
                                          adapter::HttpClient& handler,
                                          std::shared_ptr<const config::OstrevaneConfig> config,
                                          GitHubEventMakers makers = {}, VerboseLog logVerbose = {},
                                          VerboseLog notice = {},
                                          ostrevane::cli::github::GitHubClientOptions options = {});

  // "<run id>_<run_attempt>" of the run.
  std::optional<port::BuildId> buildId() override;
  CollectionType collectionType() override { return CollectionType::githubAction; }
  std::string describe() override { return "GitHub Action (with GitHub Api token)"; }
  // The run's events, then each job's in reply order, then the commit's when it could be read;
  // every one with "collector.id" "githubAction" and no "collector.source".
  std::vector<data::DataEvent> events() override;
  std::optional<data::attributes::GitAttributes> gitAttributes() override;
  std::optional<std::string> jobName() override;
  // "CI" set, "GITHUB_WORKFLOW" set and enabled(), tested in that order.
  bool matchesEnvironment() override;
  // ModuleId::moduleIdFrom of the run's name.
  std::optional<port::ModuleId> moduleId() override;
  // The run's repository owner's login.
  std::optional<port::OrgId> orgId() override;
  // The run's repository name.
  std::optional<port::ProjectId> projectId() override;
  // "refs/heads/" + the run's head branch; absent when that is no ref.
  std::optional<port::CommitRef> ref() override;
  // The run's head SHA.
  std::optional<port::CommitSHA> sha() override;
  std::optional<data::attributes::SourceAttributes> sourceAttributes() override;
  // A user: the login of the run's triggering actor.
  port::Submitter submitter() override;
  // This form once the run is read, within the options' short-call bound. When that fails (a
  // failure reply after the retries, a stall, a reply that is no run, a transport error), one
  // notice line says so and the plain GitHub Actions form answers from then on.
  EnvironmentContext& tolerantIdentity() override;

  // Whether the configuration has a `githubAction` section with `enabled` true and a token is
  // found (not looked for otherwise).
  bool enabled();
  // The configured token, even when blank (the token's factory rejects that), else
  // "OSTREVANE_GITHUB_TOKEN" when it is set to something other than the empty text. Looked up
  // afresh on every call.
  std::optional<ostrevane::cli::github::GitHubToken> githubToken();
  // Built on the first call from the token and "GITHUB_API_URL", then held. Throws
  // GitHubContextError "Missing GitHub token. Please configure in ostrevane config or with
  // OSTREVANE_GITHUB_TOKEN environment variable." without a token.
  ostrevane::cli::github::GitHubClient& githubClient();
  // The run of "GITHUB_RUN_ID" in "GITHUB_REPOSITORY", read on the first call, then held.
  // Throws GitHubContextError "Could not get GitHub workflow run <id> in repo <repo>: " and
  // the failure's text for a failure result.
  const ostrevane::cli::github::GitHubWorkflowRun& workflow();
  // The jobs of the run's attempt, read on every call. Throws GitHubContextError "Could not get
  // GitHub workflow jobs for <id>:<attempt> in repo <owner/name>: " and the failure's text for a
  // failure result.
  std::vector<ostrevane::cli::github::GitHubWorkflowJob> workflowJobs();
  // The run's head commit, read on every call; absent, with one verbose line, when the call
  // fails in any way: a failure reply, a transport error (a dropped connection, a reply too
  // large), or a reply that is no commit record (a null committer account, for one).
  std::optional<ostrevane::cli::github::GitHubCommit> commit();

 private:
  // Reports `why` and answers with the plain form from then on.
  void giveUpOnRun(const std::string& why);

  const Environment* m_env;
  io::Clock* m_clock;
  port::OstrevaneRandoms* m_randoms;
  adapter::HttpClient* m_handler;
  std::shared_ptr<const config::OstrevaneConfig> m_config;
  GitHubEventMakers m_makers;
  VerboseLog m_logVerbose;
  VerboseLog m_notice;
  ostrevane::cli::github::GitHubClientOptions m_options;
  GitHubActionEnvironmentContext m_plain;
  // Set once tolerantIdentity() has given up on the run.
  bool m_runUnreadable = false;
  std::unique_ptr<ostrevane::cli::github::GitHubClient> m_client;
  std::optional<ostrevane::cli::github::GitHubWorkflowRun> m_workflowRun;
};

}  // namespace ostrevane::cli::env::github

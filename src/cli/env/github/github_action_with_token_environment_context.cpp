/*
 * Answers identity questions from the workflow run that the GitHub REST API reports, and turns
 * that run, its jobs and its head commit into events. Nearly everything goes through workflow(),
 * which fetches the run once with the client that githubClient() builds once. A run or job list
 * that cannot be read throws, while an unreadable commit is merely left out. The job name and
 * attribute groups come from the embedded plain form, which tolerantIdentity() also hands out when
 * the run cannot be read.
 */
#include "cli/env/github/github_action_with_token_environment_context.hpp"

#include <algorithm>
#include <exception>
#include <utility>

#include "adapter/http_client.hpp"
#include "cli/env/github/github_environment.hpp"
#include "cli/github/get_workflow_jobs_for_attempt.hpp"
#include "cli/github/get_workflow_run.hpp"
#include "core/build_descriptor.hpp"
#include "core/module_descriptor.hpp"
#include "core/project_descriptor.hpp"
#include "data/attributes/collector_attributes.hpp"
#include "data/attributes/data_event_attribute_keys.hpp"
#include "data/data_event.hpp"
#include "text/control_characters.hpp"
#include "text/error_kinds.hpp"
#include "util/json_exception.hpp"

namespace ostrevane::cli::env::github {

namespace {

namespace gh = ostrevane::cli::github;
using Env = GitHubEnvironment;

constexpr std::string_view kCollectorId = "githubAction";

// Messages that hold replies and variables: control characters are escaped before they reach
// the terminal or the CI log.
[[noreturn]] void fail(const std::string& message) {
  throw GitHubContextError(text::escapeControlCharacters(message));
}

}  // namespace

GitHubActionWithTokenEnvironmentContext::GitHubActionWithTokenEnvironmentContext(
    const Environment& env, io::Clock& clock, port::OstrevaneRandoms& randoms,
    adapter::HttpClient& handler, std::shared_ptr<const config::OstrevaneConfig> config,
    GitHubEventMakers makers, VerboseLog logVerbose, VerboseLog notice,
    gh::GitHubClientOptions options)
    : m_env(&env),
      m_clock(&clock),
      m_randoms(&randoms),
      m_handler(&handler),
      m_config(std::move(config)),
      m_makers(std::move(makers)),
      m_logVerbose(std::move(logVerbose)),
      m_notice(std::move(notice)),
      m_options(options),
      m_plain(env) {}

bool GitHubActionWithTokenEnvironmentContext::matchesEnvironment() {
  // enabled() is tested last because its token lookup can throw, for example on a blank configured
  // token. Outside a GitHub job such a token then does not disturb the choice of form.
  return Env::CI.read(*m_env).has_value() && Env::GITHUB_WORKFLOW.read(*m_env).has_value() &&
         enabled();
}

bool GitHubActionWithTokenEnvironmentContext::enabled() {
  const auto& section = m_config->collect.githubAction;
  return section && section->enabled && githubToken().has_value();
}

std::optional<gh::GitHubToken> GitHubActionWithTokenEnvironmentContext::githubToken() {
  const auto& section = m_config->collect.githubAction;
  if (section && section->token) {
    return gh::GitHubToken::of(*section->token);
  }
  // An unset secret reaches the job as the empty text: it counts as no token, so that a job
  // without the secret runs on with the plain GitHub Actions form.
  if (m_env->read(Env::OSTREVANE_GITHUB_TOKEN.name()) == std::optional<std::string>("")) {
    // Environment::read cuts at the first comma and trims, so values such as "  " or ",x" also
    // arrive as "" and count as no token.
    return std::nullopt;
  }
  return Env::OSTREVANE_GITHUB_TOKEN.read(*m_env);
}

gh::GitHubClient& GitHubActionWithTokenEnvironmentContext::githubClient() {
  if (!m_client) {
    std::optional<gh::GitHubToken> token = githubToken();
    if (!token) {
      throw GitHubContextError(
          "Missing GitHub token. Please configure in ostrevane config or with " +
          Env::OSTREVANE_GITHUB_TOKEN.name() + " environment variable.");
    }
    port::Uri apiBase = Env::GITHUB_API_URL.read(*m_env);
    // Stored only once the token and the address have been read, so an error in either leaves
    // m_client empty and the next call starts again.
    m_client = std::make_unique<gh::GitHubClient>(std::move(*token), std::move(apiBase), *m_handler,
                                                  m_logVerbose, m_options, m_notice);
  }
  return *m_client;
}

const gh::GitHubWorkflowRun& GitHubActionWithTokenEnvironmentContext::workflow() {
  if (!m_workflowRun) {
    const std::int64_t runId = Env::GITHUB_RUN_ID.read(*m_env);
    const std::string repository = Env::GITHUB_REPOSITORY.read(*m_env);
    auto result = gh::getWorkflowRun(githubClient(), repository, runId);
    if (result.isFailure()) {
      fail("Could not get GitHub workflow run " + std::to_string(runId) + " in repo " + repository +
           ": " + result.toString());
    }
    // Held on success only: after a failure the next call sends the request again. The value is
    // not replaced once set, so the references returned here stay valid as long as the context
    // does.
    m_workflowRun = result.value();
  }
  return *m_workflowRun;
}

std::vector<gh::GitHubWorkflowJob> GitHubActionWithTokenEnvironmentContext::workflowJobs() {
  const gh::GitHubWorkflowRun& run = workflow();
  const std::string path = run.repoPath();
  // Repository and attempt come from the run's reply, not from the variables, so the jobs belong
  // to the same attempt that buildId() reports.
  auto result = gh::getWorkflowJobsForAttempt(githubClient(), path, run.id, run.run_attempt);
  if (result.isFailure()) {
    fail("Could not get GitHub workflow jobs for " + std::to_string(run.id) + ":" +
         std::to_string(run.run_attempt) + " in repo " + path + ": " + result.toString());
  }
  return result.value().jobs;
}

std::optional<gh::GitHubCommit> GitHubActionWithTokenEnvironmentContext::commit() {
  // The run and the client are obtained outside the try block, so their errors reach the caller
  // instead of being taken for an unreadable commit.
  const gh::GitHubWorkflowRun& run = workflow();
  gh::GitHubClient& client = githubClient();
  const std::string path = run.repoPath();
  const port::CommitSHA sha = run.sha();
  const auto leftOut = [&](const std::string& why) {
    if (m_logVerbose) {
      m_logVerbose(text::escapeControlCharacters("GitHub commit " + sha.value() + " in repo " +
                                                 path + " is left out: " + why));
    }
  };
  // A commit whose committer's e-mail belongs to no GitHub account comes with a null account,
  // which the record does not take; such a commit, one that cannot be read for another reason,
  // one too large to read, or a connection that ends without its reply costs the commit's
  // event only, not the run.
  try {
    auto result = gh::getCommit(client, path, sha);
    if (result.isSuccess()) {
      return result.value();
    }
    leftOut(result.toString());
  } catch (const util::JsonException& error) {
    // An empty exception message is read as a null reply, so that the verbose line still gives a
    // reason.
    leftOut(*error.what() != '\0' ? error.what() : "the reply is null");
  } catch (const InvalidArgument& error) {
    leftOut(error.what());
  } catch (const adapter::HttpTransportError& error) {
    leftOut(error.what());
  }
  return std::nullopt;
}

std::vector<data::DataEvent> GitHubActionWithTokenEnvironmentContext::events() {
  const gh::GitHubWorkflowRun& run = workflow();
  // Run and jobs are both fetched before any event is made, so a failure in either yields no
  // partial list.
  const std::vector<gh::GitHubWorkflowJob> jobs = workflowJobs();

  std::vector<data::DataEvent> events;
  // A maker may be an empty function, which would throw if called; its kind of event is then
  // skipped.
  if (m_makers.run) {
    events = m_makers.run(run, *m_clock, *m_randoms);
  }
  std::optional<std::int64_t> fallback;
  for (const auto& event : events) {
    if (auto completedAt = data::attribute(
            event, data::attributes::DataEventAttributeKeys::BUILD_STAGE_COMPLETED_AT)) {
      // Keeps the latest completion time among the run's events: 1000, 3000, 2000 leave 3000.
      // value_or supplies the current time itself on the first hit, when there is nothing to
      // compare with.
      fallback = std::max(fallback.value_or(*completedAt), *completedAt);
    }
  }
  // The clock is asked only when no run event carries a completion time. The value is fixed before
  // the loop, so the jobs and the commit share one fallback.
  const std::int64_t fallbackMillis = fallback ? *fallback : m_clock->millis();

  for (const auto& job : jobs) {
    if (m_makers.job) {
      for (auto& event : m_makers.job(job, run, *m_randoms, fallbackMillis)) {
        events.push_back(std::move(event));
      }
    }
  }
  // commit() has already dealt with its own failures, but GITHUB_REF is read outside its handlers:
  // a missing or malformed ref makes events() throw. It is not read when the commit was left out.
  if (std::optional<gh::GitHubCommit> headCommit = commit()) {
    // The event's ref is the job's own, not the run's head branch.
    const port::CommitRef ref = Env::GITHUB_REF.read(*m_env);
    if (m_makers.commit) {
      for (auto& event :
           m_makers.commit(*headCommit, run.repoPath(), ref, fallbackMillis, *m_randoms)) {
        events.push_back(std::move(event));
      }
    }
  }

  const data::attributes::CollectorAttributes collector(
      data::attributes::DataEventCollectorId::of(std::string(kCollectorId)));
  // Runs after all appends so that the run's, jobs' and commit's events alike get the collector;
  // events added below this loop would lack it.
  for (auto& event : events) {
    event = data::with(event, collector);
  }
  return events;
}

std::optional<port::BuildId> GitHubActionWithTokenEnvironmentContext::buildId() {
  return workflow().build().buildId();
}

std::optional<data::attributes::GitAttributes>
GitHubActionWithTokenEnvironmentContext::gitAttributes() {
  // Needs no request, so the group is available even when the run cannot be read.
  return m_plain.gitAttributes();
}

std::optional<std::string> GitHubActionWithTokenEnvironmentContext::jobName() {
  return m_plain.jobName();
}

std::optional<port::ModuleId> GitHubActionWithTokenEnvironmentContext::moduleId() {
  return workflow().module().moduleId();
}

std::optional<port::OrgId> GitHubActionWithTokenEnvironmentContext::orgId() {
  return workflow().project().orgId();
}

std::optional<port::ProjectId> GitHubActionWithTokenEnvironmentContext::projectId() {
  return workflow().project().projectId();
}

std::optional<port::CommitRef> GitHubActionWithTokenEnvironmentContext::ref() {
  // Head branch "main" gives "refs/heads/main". This can differ from GITHUB_REF, which for a pull
  // request usually names the merge ref, such as "refs/pull/5/merge".
  return port::CommitRef::ofOrNull("refs/heads/" + workflow().head_branch);
}

std::optional<port::CommitSHA> GitHubActionWithTokenEnvironmentContext::sha() {
  return workflow().sha();
}

std::optional<data::attributes::SourceAttributes>
GitHubActionWithTokenEnvironmentContext::sourceAttributes() {
  return m_plain.sourceAttributes();
}

void GitHubActionWithTokenEnvironmentContext::giveUpOnRun(const std::string& why) {
  // Set before the notice is shown, so the decision stands even if the notice function throws.
  m_runUnreadable = true;
  if (m_notice) {
    m_notice(text::escapeControlCharacters(
        why + "; the identity is taken from the GitHub Actions environment instead"));
  }
}

EnvironmentContext& GitHubActionWithTokenEnvironmentContext::tolerantIdentity() {
  // A run already held needs no request and no time bound.
  if (m_workflowRun) {
    return *this;
  }
  if (m_runUnreadable) {
    // An earlier attempt failed: answering at once avoids a second wait and a repeated notice.
    return m_plain;
  }
  try {
    // The bound must be a named object, so that it is still alive while workflow() sends its
    // request. Building the client inside the try means that a missing token or a malformed API
    // address also leads to the plain form.
    const gh::GitHubClient::Deadline bound(githubClient(), m_options.shortCallBound);
    workflow();
    return *this;
  } catch (const GitHubContextError& error) {
    // This type is caught ahead of std::exception because its message already says what failed;
    // the general handler below has to add that itself.
    giveUpOnRun(error.what());
  } catch (const std::exception& error) {
    giveUpOnRun(std::string("Could not get GitHub workflow run: ") +
                (*error.what() != '\0' ? error.what() : "the reply is null"));
  }
  return m_plain;
}

port::Submitter GitHubActionWithTokenEnvironmentContext::submitter() {
  // Throws when the run cannot be read; a caller that must carry on asks the form returned by
  // tolerantIdentity() instead.
  return port::Submitter::of(port::SubmitterType::user, workflow().triggering_actor.login);
}

}  // namespace ostrevane::cli::env::github

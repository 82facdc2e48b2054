/*
 * Answers questions about a GitHub Actions job by reading its variables through the
 * GitHubEnvironment accessors at the moment of each call. The object holds nothing but the
 * environment pointer, so operations can be called in any order and do not affect each other.
 * Accessor errors leave the identity operations as exceptions, while the two attribute groups turn
 * them into an absent result.
 */
#include "cli/env/github/github_action_environment_context.hpp"

#include "cli/env/absent_on_error.hpp"
#include "cli/env/github/github_environment.hpp"
#include "core/api_uris.hpp"

namespace ostrevane::cli::env::github {

namespace {

using Env = GitHubEnvironment;

// The parts of "GITHUB_REPOSITORY" are kept even when empty, so "acme/" has the project "",
// which the value factory rejects.
std::string firstPart(const std::string& path) { return path.substr(0, path.find('/')); }

// For "acme/widgets" this gives "widgets" and firstPart "acme". Text without a slash is returned
// whole by both, so "acme" becomes the organisation and the project; with more parts, as in
// "a/b/c", the middle is ignored.
std::string lastPart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<port::BuildId> GitHubActionEnvironmentContext::buildId() {
  // The numbers are converted and printed again rather than joined as text, so run "+42" with
  // attempt "2" still gives "42_2".
  const std::int64_t runId = Env::GITHUB_RUN_ID.read(*m_env);
  const std::int64_t attempt = Env::GITHUB_RUN_ATTEMPT.read(*m_env);
  return port::BuildId::ofOrNull(std::to_string(runId) + "_" + std::to_string(attempt));
}

std::optional<data::attributes::GitAttributes> GitHubActionEnvironmentContext::gitAttributes() {
  // The addresses may carry user information ("user:secret@"): it goes into no event.
  return absentOnError([&] {
    // The group is all or nothing: if either address cannot be read, the other is dropped with it.
    return data::attributes::GitAttributes(
        core::withoutUserInfo(Env::GITHUB_API_URL.read(*m_env)),
        core::withoutUserInfo(Env::GITHUB_SERVER_URL.read(*m_env)), port::Uri::of(kAvatarBaseUrl));
  });
}

std::optional<std::string> GitHubActionEnvironmentContext::jobName() {
  return Env::OSTREVANE_GITHUB_JOB_NAME.read(*m_env);
}

bool GitHubActionEnvironmentContext::matchesEnvironment() {
  return Env::CI.read(*m_env).has_value() && Env::GITHUB_WORKFLOW.read(*m_env).has_value();
}

std::optional<port::ModuleId> GitHubActionEnvironmentContext::moduleId() {
  return port::ModuleId::moduleIdFrom(Env::GITHUB_WORKFLOW.read(*m_env).value_or(""));
}

std::optional<port::OrgId> GitHubActionEnvironmentContext::orgId() {
  return port::OrgId::of(firstPart(Env::GITHUB_REPOSITORY.read(*m_env)));
}

std::optional<port::ProjectId> GitHubActionEnvironmentContext::projectId() {
  return port::ProjectId::of(lastPart(Env::GITHUB_REPOSITORY.read(*m_env)));
}

std::optional<port::CommitRef> GitHubActionEnvironmentContext::ref() {
  // This accessor is a required one, so an unset variable throws; the optional is there because
  // the interface returns one.
  return Env::GITHUB_REF.read(*m_env);
}

std::optional<port::CommitSHA> GitHubActionEnvironmentContext::sha() {
  return Env::GITHUB_SHA.read(*m_env);
}

std::optional<data::attributes::SourceAttributes>
GitHubActionEnvironmentContext::sourceAttributes() {
  return absentOnError([&] {
    // Joined as texts, with no slash added or removed, then parsed as a whole; without the
    // server address's user information, like the git attributes.
    const std::string url = core::withoutUserInfo(Env::GITHUB_SERVER_URL.read(*m_env)).toString() +
                            "/" + Env::GITHUB_REPOSITORY.read(*m_env) + "/actions/runs/" +
                            std::to_string(Env::GITHUB_RUN_ID.read(*m_env));
    // With repository "acme/widgets" and run 42, the text after the server address is
    // "/acme/widgets/actions/runs/42". An error in any of the three variables, or in parsing the
    // joined text, makes the whole group absent.
    return data::attributes::SourceAttributes(data::attributes::DataEventSourceType::gitHubAction(),
                                              port::Uri::of(url));
  });
}

port::Submitter GitHubActionEnvironmentContext::submitter() {
  return port::Submitter::of(port::SubmitterType::user, Env::GITHUB_TRIGGERING_ACTOR.read(*m_env));
}

}  // namespace ostrevane::cli::env::github

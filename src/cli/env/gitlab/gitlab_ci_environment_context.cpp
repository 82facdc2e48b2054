#include "cli/env/gitlab/gitlab_ci_environment_context.hpp"

#include "cli/env/absent_on_error.hpp"
#include "cli/env/gitlab/gitlab_ci_environment.hpp"
#include "core/api_uris.hpp"
#include "text/whitespace.hpp"

namespace ostrevane::cli::env::gitlab {

namespace {

using Env = GitLabCIEnvironment;

constexpr const char* kDefaultModule = "Build Pipeline";

}  // namespace

std::optional<port::BuildId> GitLabCIEnvironmentContext::buildId() {
  // Joined as text, "0012" and "7" give "0012_7".
  const std::string pipelineId = Env::CI_PIPELINE_ID.read(*m_env);
  const std::string pipelineIid = Env::CI_PIPELINE_IID.read(*m_env);
  return port::BuildId::ofOrNull(pipelineId + "_" + pipelineIid);
}

std::optional<data::attributes::GitAttributes> GitLabCIEnvironmentContext::gitAttributes() {
  // The addresses may carry user information ("user:secret@"): it goes into no event.
  return absentOnError([&] {
    return data::attributes::GitAttributes(core::withoutUserInfo(Env::CI_API_V4_URL.read(*m_env)),
                                           core::withoutUserInfo(Env::CI_SERVER_URL.read(*m_env)));
  });
}

std::optional<std::string> GitLabCIEnvironmentContext::jobName() {
  return Env::CI_JOB_NAME.read(*m_env);
}

bool GitLabCIEnvironmentContext::matchesEnvironment() {
  // An unset variable reads as an empty optional, which is unequal to the text, so it needs no
  // test of its own.
  return Env::GITLAB_CI.read(*m_env) == "true";
}

std::optional<port::ModuleId> GitLabCIEnvironmentContext::moduleId() {
  std::optional<std::string> name = Env::CI_PIPELINE_NAME.read(*m_env);
  // A name of blanks alone counts as unset; the test changes nothing in a name that passes it.
  if (!name || text::isBlank(*name)) {
    return port::ModuleId::of(kDefaultModule);
  }
  return port::ModuleId::of(*name);
}

std::optional<port::OrgId> GitLabCIEnvironmentContext::orgId() {
  const std::string path = Env::CI_PROJECT_PATH.read(*m_env);
  // Without a slash, find returns npos and substr takes the whole text, so both "group/sub/app"
  // and "group" give "group".
  return port::OrgId::of(path.substr(0, path.find('/')));
}

std::optional<port::ProjectId> GitLabCIEnvironmentContext::projectId() {
  const std::string path = Env::CI_PROJECT_PATH.read(*m_env);
  const std::size_t slash = path.find('/');
  // "group/sub/app" gives "sub/app". The case without a slash is separate because npos + 1 wraps
  // to 0 and would yield the whole path.
  return port::ProjectId::of(slash == std::string::npos ? std::string() : path.substr(slash + 1));
}

std::optional<port::CommitRef> GitLabCIEnvironmentContext::ref() {
  std::optional<std::string> branch = Env::CI_COMMIT_BRANCH.read(*m_env);
  if (!branch) {
    return std::nullopt;
  }
  return port::CommitRef::ofOrNull("refs/heads/" + *branch);
}

std::optional<port::CommitSHA> GitLabCIEnvironmentContext::sha() {
  return Env::CI_COMMIT_SHA.read(*m_env);
}

std::optional<data::attributes::SourceAttributes> GitLabCIEnvironmentContext::sourceAttributes() {
  return absentOnError([&] {
    return data::attributes::SourceAttributes(data::attributes::DataEventSourceType::of("GitLabCI"),
                                              core::withoutUserInfo(Env::CI_JOB_URL.read(*m_env)));
  });
}

port::Submitter GitLabCIEnvironmentContext::submitter() {
  return port::Submitter::of(port::SubmitterType::user, Env::GITLAB_USER_LOGIN.read(*m_env));
}

}  // namespace ostrevane::cli::env::gitlab

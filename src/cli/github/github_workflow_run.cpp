/*
 * Derives a run's coordinates in layers: the project from the repository, the module from the
 * project and the run's name, the build from the module, id and attempt. The ref and the SHA
 * depend on none of these.
 */
#include "cli/github/github_workflow_run.hpp"

namespace ostrevane::cli::github {

std::string GitHubWorkflowRun::repoPath() const {
  return repository.owner.login + "/" + repository.name;
}

core::ProjectDescriptor GitHubWorkflowRun::project() const {
  return core::ProjectDescriptor(port::OrgId::of(repository.owner.login),
                                 port::ProjectId::of(repository.name));
}

core::ModuleDescriptor GitHubWorkflowRun::module() const {
  return core::ModuleDescriptor(project(), port::ModuleId::moduleIdFrom(name));
}

core::BuildDescriptor GitHubWorkflowRun::build() const {
  // Run 42 in attempt 2 gives "42_2". A re-run keeps its id on GitHub, so the attempt is what sets
  // its build apart.
  return core::BuildDescriptor(
      module(), port::BuildId::of(std::to_string(id) + "_" + std::to_string(run_attempt)));
}

port::CommitRef GitHubWorkflowRun::ref() const {
  return port::CommitRef::of("refs/heads/" + head_branch);
}

port::CommitSHA GitHubWorkflowRun::sha() const { return port::CommitSHA::of(head_sha); }

}  // namespace ostrevane::cli::github

/*
 * Maps a GitHub conclusion to an event status in two layers: the first reads an absent conclusion
 * as running, and the second calls it and turns that one result into unknown.
 */
#include "cli/github/build_stage_status.hpp"

namespace ostrevane::cli::github {

data::DataEventStatus gitHubBuildStageStatus(GitHubWorkflowStatus status,
                                             std::optional<GitHubConclusion> conclusion) {
  // GitHub reports "completed" before every job has a conclusion; only the conclusion counts.
  static_cast<void>(status);
  if (!conclusion) {
    return data::DataEventStatus::running;
  }
  switch (*conclusion) {
    case GitHubConclusion::success:
      return data::DataEventStatus::successful;
    case GitHubConclusion::startup_failure:
    case GitHubConclusion::failure:
      return data::DataEventStatus::failed;
    case GitHubConclusion::neutral:
    case GitHubConclusion::cancelled:
    case GitHubConclusion::timed_out:
    case GitHubConclusion::action_required:
    case GitHubConclusion::stale:
    case GitHubConclusion::skipped:
      return data::DataEventStatus::cancelled;
  }
  // Reached only by a value outside the enumerators. With no default label, compilers can warn
  // when a new conclusion lacks a case.
  return data::DataEventStatus::cancelled;
}

data::DataEventStatus deriveBuildStageStatus(GitHubWorkflowStatus status,
                                             std::optional<GitHubConclusion> conclusion) {
  const data::DataEventStatus derived = gitHubBuildStageStatus(status, conclusion);
  // For example, no conclusion gives running and so unknown, while failure gives failed and passes
  // unchanged.
  return derived == data::DataEventStatus::running ? data::DataEventStatus::unknown : derived;
}

}  // namespace ostrevane::cli::github

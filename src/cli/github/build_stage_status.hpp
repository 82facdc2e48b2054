#pragma once

#include <optional>

#include "cli/github/github_workflow_run.hpp"
#include "data/data_event_status.hpp"

namespace ostrevane::cli::github {

// The event status of a GitHub run, job or step. The conclusion alone decides: absent gives
// running; success successful; startup_failure and failure failed; every other conclusion
// (neutral, cancelled, timed_out, action_required, stale, skipped) cancelled. Never unknown
// or skipped.
data::DataEventStatus gitHubBuildStageStatus(GitHubWorkflowStatus status,
                                             std::optional<GitHubConclusion> conclusion);

// gitHubBuildStageStatus with running replaced by unknown: what every build-stage event made
// from GitHub data reports (a step's start event aside). Never running or skipped.
data::DataEventStatus deriveBuildStageStatus(GitHubWorkflowStatus status,
                                             std::optional<GitHubConclusion> conclusion);

}  // namespace ostrevane::cli::github

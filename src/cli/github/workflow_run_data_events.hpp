#pragma once

#include <vector>

#include "cli/github/github_workflow_run.hpp"
#include "cli/io/clock.hpp"
#include "data/data_event.hpp"
#include "port/ostrevane_randoms.hpp"

namespace ostrevane::cli::github {

// The build-stage event of a workflow run.
struct WorkflowRunDataEvents {
  // One "build" stage named by ModuleId::moduleIdFrom of the run's name, at ms(updated_at),
  // started at ms(run_started_at), completed at ms(updated_at) or, while the run's status is
  // unknown (no conclusion yet), at the clock's current time; the clock is read only then.
  // Its url is the run's html_url. Merged with GitAttributes (bases of the run's url and
  // html_url and of the triggering actor's avatar_url), then SourceAttributes
  // (GitHubAction, the run's html_url).
  static std::vector<data::DataEvent> dataEvents(const GitHubWorkflowRun& run, io::Clock& clock,
                                                 port::OstrevaneRandoms& randoms);
};

}  // namespace ostrevane::cli::github

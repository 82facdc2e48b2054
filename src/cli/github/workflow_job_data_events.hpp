#pragma once

#include <cstdint>
#include <vector>

#include "cli/github/github_workflow_job.hpp"
#include "cli/github/github_workflow_run.hpp"
#include "data/data_event.hpp"
#include "port/ostrevane_randoms.hpp"
#include "port/uri.hpp"

namespace ostrevane::cli::github {

// The build-stage events of one job of a run and of its steps.
struct WorkflowJobDataEvents {
  // The job's "phase" stage, then for each step in order a "step" stage at its start (status
  // running, no completion) and one at its end. A step starts at S = ms(its started_at, else
  // the job's) + its number and ends at E = ms(its completed_at, else its start) + its number
  // + 1, so that steps within one millisecond keep their order. The job starts at the earliest
  // of ms(its started_at) and its steps' times, and completes at ms(completed_at), else at
  // its steps' latest end, else at `fallbackCompletedAt`. Times are epoch milliseconds and
  // wrap as two's complement. The job's relatedTo is M = ModuleId::moduleIdFrom of its
  // workflow_name, its steps' "M: <job name>". Every event is merged with GitAttributes
  // (bases of the job's url and html_url and of the run's triggering actor's avatar_url),
  // then SourceAttributes (GitHubAction, the event's url).
  static std::vector<data::DataEvent> dataEvents(const GitHubWorkflowJob& job,
                                                 const GitHubWorkflowRun& workflowRun,
                                                 port::OstrevaneRandoms& randoms,
                                                 std::int64_t fallbackCompletedAt);

  // The job's html_url with its fragment, if any, replaced by "step:<number>:1".
  static port::Uri stepUrl(const GitHubWorkflowJob& job, const GitHubWorkflowJobStep& step);
};

}  // namespace ostrevane::cli::github

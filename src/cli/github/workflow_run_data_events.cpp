/*
 * Turns a workflow run into a single "build" stage event, returned as a list of one. The stage's
 * name comes from moduleIdFrom, the same function that gives a job's event its parent, so jobs
 * relate to this stage when their workflow_name equals the run's name.
 */
#include "cli/github/workflow_run_data_events.hpp"

#include "cli/github/build_stage_status.hpp"
#include "core/api_uris.hpp"
#include "data/attributes/git_attributes.hpp"
#include "data/attributes/source_attributes.hpp"
#include "data/builders/build_stage.hpp"
#include "port/module_id.hpp"

namespace ostrevane::cli::github {

std::vector<data::DataEvent> WorkflowRunDataEvents::dataEvents(const GitHubWorkflowRun& run,
                                                               io::Clock& clock,
                                                               port::OstrevaneRandoms& randoms) {
  // Derived first, because the choice of the completion time below depends on it.
  const data::DataEventStatus status = deriveBuildStageStatus(run.status, run.conclusion);
  const std::int64_t updatedAt = run.updated_at.toEpochMilli();
  // An unfinished run has no end yet: it counts as lasting until now.
  const std::int64_t completedAt =
      status == data::DataEventStatus::unknown ? clock.millis() : updatedAt;

  // The event keeps the update time as its timestamp even when the completion comes from the
  // clock: updated at 5000 ms and read at 9000, it is stamped 5000 and completes at 9000.
  const data::DataEvent stage = data::builders::BuildStage(
      port::random(data::DataEventId::factory(), randoms), updatedAt, status,
      port::ModuleId::moduleIdFrom(run.name).value(), data::attributes::BuildStageCategory::build,
      run.run_started_at.toEpochMilli(), completedAt, std::nullopt, std::nullopt, run.html_url);
  const data::attributes::GitAttributes git(core::asBaseUri(run.url), core::asBaseUri(run.html_url),
                                            core::asBaseUri(run.triggering_actor.avatar_url));
  const data::attributes::SourceAttributes source(
      data::attributes::DataEventSourceType::gitHubAction(), run.html_url);
  return {data::with(stage, git, source)};
}

}  // namespace ostrevane::cli::github

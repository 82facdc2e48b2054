/*
 * Turns one workflow job into a flat list of build-stage events, with the job's own event first
 * and a start and an end event for each step after it. The steps are built first, because the
 * job's start, and its completion when GitHub gives none, are worked out from their times. Events
 * are tied together by text: a step names its parent as module and job name, the job names the
 * module. All share the same Git attributes and differ in their source url.
 */
#include "cli/github/workflow_job_data_events.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "cli/github/build_stage_status.hpp"
#include "core/api_uris.hpp"
#include "data/attributes/data_event_attribute_keys.hpp"
#include "data/attributes/git_attributes.hpp"
#include "data/attributes/source_attributes.hpp"
#include "data/builders/build_stage.hpp"
#include "data/builders/wrapping.hpp"
#include "port/module_id.hpp"

namespace ostrevane::cli::github {

namespace {

using data::attributes::BuildStageCategory;
using data::builders::wrappingAdd;

}  // namespace

port::Uri WorkflowJobDataEvents::stepUrl(const GitHubWorkflowJob& job,
                                         const GitHubWorkflowJobStep& step) {
  // A copy of the components: an html_url that already has a fragment loses it, rather than
  // getting a second "#".
  port::Uri::Components components = job.html_url.components();
  // Step 3 gets the fragment "step:3:1".
  components.fragment = "step:" + std::to_string(step.number) + ":1";
  return port::Uri(std::move(components));
}

// Ids are drawn from `randoms` for the steps, start before end, and for the job last, although the
// job leads the returned list. Changing the order of construction changes which event gets which
// id.
std::vector<data::DataEvent> WorkflowJobDataEvents::dataEvents(const GitHubWorkflowJob& job,
                                                               const GitHubWorkflowRun& workflowRun,
                                                               port::OstrevaneRandoms& randoms,
                                                               std::int64_t fallbackCompletedAt) {
  using Keys = data::attributes::DataEventAttributeKeys;
  const data::attributes::GitAttributes git(
      core::asBaseUri(job.url), core::asBaseUri(job.html_url),
      core::asBaseUri(workflowRun.triggering_actor.avatar_url));
  // Adds the shared Git attributes and then a source that points at the event's own url, the
  // step's or the job's.
  const auto merged = [&git](const data::DataEvent& stage, const port::Uri& url) {
    return data::with(stage, git,
                      data::attributes::SourceAttributes(
                          data::attributes::DataEventSourceType::gitHubAction(), url));
  };
  const std::string module = port::ModuleId::moduleIdFrom(job.workflow_name).value();
  const std::string parent = module + ": " + job.name;
  const std::int64_t jobStart = job.started_at.toEpochMilli();

  std::vector<data::DataEvent> stepEvents;
  stepEvents.reserve(2 * job.steps.size());
  for (const GitHubWorkflowJobStep& step : job.steps) {
    const port::Uri url = stepUrl(job, step);
    // A step without a start takes the job's, and one without an end takes its own start. With a
    // job start of 1000 ms, step 3 with neither time runs from 1003 to 1004.
    const util::Instant startInstant = step.started_at.value_or(job.started_at);
    const util::Instant endInstant = step.completed_at.value_or(startInstant);
    // GitHub's times are whole seconds: the step number keeps the steps of one second apart,
    // and the end one past it keeps a zero-length step's end after its start.
    const std::int64_t started = wrappingAdd(startInstant.toEpochMilli(), step.number);
    // Step 2 that starts and ends at 5000 ms runs from 5002 to 5003.
    const std::int64_t ended = wrappingAdd(wrappingAdd(endInstant.toEpochMilli(), step.number), 1);

    stepEvents.push_back(
        merged(data::builders::BuildStage(port::random(data::DataEventId::factory(), randoms),
                                          started, data::DataEventStatus::running, step.name,
                                          BuildStageCategory::step, started, std::nullopt, parent,
                                          std::nullopt, url),
               url));
    // The end event is added for an unfinished step too; its status then comes from whatever
    // status and conclusion the step has.
    stepEvents.push_back(merged(
        data::builders::BuildStage(port::random(data::DataEventId::factory(), randoms), ended,
                                   deriveBuildStageStatus(step.status, step.conclusion), step.name,
                                   BuildStageCategory::step, started, ended, parent, std::nullopt,
                                   url),
        url));
  }

  // A step may be stamped earlier than the job itself: with a job start of 10000 ms and step 1 at
  // 8000, the job's stage starts at 8001, so it covers its steps.
  std::int64_t jobStartedAt = jobStart;
  std::optional<std::int64_t> latestStepEnd;
  for (const data::DataEvent& event : stepEvents) {
    jobStartedAt = std::min(jobStartedAt, event.timestamp());
    // Start events carry no completion and are passed over here.
    if (const std::optional<std::int64_t> end =
            data::attribute(event, Keys::BUILD_STAGE_COMPLETED_AT)) {
      // The first end found seeds the maximum, so no artificial smallest value is needed, even for
      // negative times.
      latestStepEnd = std::max(latestStepEnd.value_or(*end), *end);
    }
  }
  // GitHub's own completion wins even over a later step end: with 20000 ms for both the job and
  // step 4, the step ends at 20005 and the job stays at 20000. As each step has an end event, the
  // fallback serves only a job without steps.
  const std::int64_t jobCompletedAt = job.completed_at
                                          ? job.completed_at->toEpochMilli()
                                          : latestStepEnd.value_or(fallbackCompletedAt);

  std::vector<data::DataEvent> events;
  events.reserve(1 + stepEvents.size());
  // The job's event is stamped with its completion, not its start, and there is no separate
  // running event as there is for steps.
  events.push_back(merged(
      data::builders::BuildStage(port::random(data::DataEventId::factory(), randoms),
                                 jobCompletedAt, deriveBuildStageStatus(job.status, job.conclusion),
                                 job.name, BuildStageCategory::phase, jobStartedAt, jobCompletedAt,
                                 module, std::nullopt, job.html_url),
      job.html_url));
  // Moved out in order, so `stepEvents` must not be read after this.
  for (data::DataEvent& event : stepEvents) {
    events.push_back(std::move(event));
  }
  return events;
}

}  // namespace ostrevane::cli::github

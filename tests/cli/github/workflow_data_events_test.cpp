/*
 * Checks the data events made from workflow runs and jobs: their order, times, statuses,
 * attributes and URLs. The tests decode reply texts, pass the records to the event builders and
 * compare either selected values or a text rendering of whole events. A run takes a missing end
 * from a clock, whose reads are counted, while a job takes it from its steps or from a fallback
 * time passed in. Job timing is covered by a table of cases, whose expected times are written
 * relative to the test job's start and end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "adapter/production_randoms.hpp"
#include "cli/github/github_reply_json.hpp"
#include "cli/github/workflow_job_data_events.hpp"
#include "cli/github/workflow_run_data_events.hpp"
#include "cli/io/clock.hpp"
#include "data/enum_names.hpp"

namespace ostrevane::cli::github {
namespace {

using testing::jobJson;
using testing::readJob;
using testing::readRun;
using testing::runJson;
using testing::stepJson;

// 2024-05-06T07:08:12Z and 2024-05-06T07:10:40Z: the test job's start and end.
constexpr std::int64_t kJobStart = 1'714'979'292'000;
constexpr std::int64_t kJobEnd = 1'714'979'440'000;
// This is 559 seconds after kJobEnd, so an end taken from the fallback cannot be mistaken for the
// job's own.
constexpr std::int64_t kFallback = 1'714'979'999'000;
constexpr std::int64_t kMin = INT64_MIN;

// A clock that stands still at the given time and counts how often it is asked, so a test can tell
// whether the current time was used at all.
class CountingClock final : public io::Clock {
 public:
  // Takes milliseconds, the unit of the events, and keeps microseconds, the unit of io::Clock. The
  // product must fit into 64 bits, which rules out extremes such as kMin.
  explicit CountingClock(std::int64_t millis) : m_micros(millis * 1000) {}
  std::int64_t nowMicros() override {
    ++reads;
    return m_micros;
  }
  int reads = 0;

 private:
  std::int64_t m_micros;
};

// The event as lines: type, status and timestamp, then every attribute in order.
std::string snapshot(const data::DataEvent& event) {
  // The event's id is not part of the text, so two events that differ only in their ids look the
  // same here; the job table checks the ids separately.
  std::string text = event.type().value() + " " + std::string(data::nameOf(event.status())) + " " +
                     std::to_string(event.timestamp()) + "\n";
  // An absent attribute leaves no line, so comparing the whole text also catches attributes that
  // are unexpected, missing or out of order.
  for (const auto& [key, value] : event.attributes()) {
    text += "  " + key + "=" + value + "\n";
  }
  return text;
}

std::string snapshots(const std::vector<data::DataEvent>& events) {
  std::string text;
  for (const data::DataEvent& event : events) {
    text += snapshot(event);
  }
  return text;
}

// Gives a member for jobJson to append, where it overrides the empty steps array. The texts are
// joined as they are, so each must be a complete JSON object; no steps gives "steps":[].
std::string stepsMember(const std::vector<std::string>& steps) {
  std::string text = R"("steps":[)";
  for (std::size_t i = 0; i < steps.size(); ++i) {
    text += (i == 0 ? "" : ",") + steps[i];
  }
  return text + "]";
}

TEST(WorkflowRunDataEvents, AFinishedRunIsOneBuildStageAndLeavesTheClockAlone) {
  adapter::ProductionRandoms randoms;
  CountingClock clock(kFallback);

  // 09:08:10+02:00 is the same instant as the default 07:08:10Z, so the expected start of
  // 1714979290000 shows that the offset is applied. With updated_at at 07:12:44Z, the duration is
  // 274000 milliseconds.
  const auto events = WorkflowRunDataEvents::dataEvents(
      readRun(runJson(R"("conclusion":"failure","run_started_at":"2024-05-06T09:08:10+02:00")")),
      clock, randoms);

  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(snapshot(events[0]),
            "build-stage failed 1714979564000\n"
            "  event.duration=274000\n"
            "  buildStage.startedAt=1714979290000\n"
            "  buildStage.completedAt=1714979564000\n"
            "  buildStage.name=build\n"
            "  buildStage.category=build\n"
            "  buildStage.url=https://github.example/acme/shop/actions/runs/4711\n"
            "  git.baseApiUrl=https://api.github.example\n"
            "  git.basePublicUrl=https://github.example\n"
            "  git.baseAvatarUrl=https://avatars.github.example\n"
            "  source.type=GitHubAction\n"
            "  source.url=https://github.example/acme/shop/actions/runs/4711\n");
  // The run has a conclusion, so its end comes from updated_at and the current time is not needed.
  EXPECT_EQ(clock.reads, 0);
}

TEST(WorkflowRunDataEvents, ARunWithoutConclusionIsUnknownAndLastsUntilNow) {
  adapter::ProductionRandoms randoms;
  CountingClock clock(kFallback);

  const auto events =
      WorkflowRunDataEvents::dataEvents(readRun(runJson(R"("conclusion":null)")), clock, randoms);

  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].status(), data::DataEventStatus::unknown);
  // The timestamp is still updated_at; only the completion time and the duration use the clock.
  EXPECT_EQ(events[0].timestamp(), 1'714'979'564'000);
  EXPECT_EQ(*events[0].attributes().find("buildStage.completedAt"), std::to_string(kFallback));
  // That is 1714979999000 - 1714979290000 = 709000 milliseconds.
  EXPECT_EQ(*events[0].attributes().find("event.duration"),
            std::to_string(kFallback - 1'714'979'290'000));
  // A single reading serves both the completion time and the duration, so the two cannot disagree.
  EXPECT_EQ(clock.reads, 1);
}

// What the table checks of each event: the job's first, then each step's start and end.
struct Stage {
  // Equals completedAt where there is one, and startedAt for the event of a step's start.
  std::int64_t timestamp;
  const char* status;
  // For a step this is its started_at plus its number in milliseconds, which keeps steps starting
  // in the same second in order: step 2 starting 8 seconds into the job gets kJobStart + 8002.
  // Without a started_at, the job's start is used instead.
  std::int64_t startedAt;
  // For a step this is its completed_at plus its number plus one: step 2 ending after 18 seconds
  // gets kJobStart + 18003. Without a completed_at, it is the adjusted start plus one. Empty for
  // the event of a step's start, which must not have the attribute.
  std::optional<std::int64_t> completedAt;
};

struct JobCase {
  const char* name;
  // Appended to the test job (its started_at is kJobStart, completed_at kJobEnd).
  std::string jobMembers;
  // One entry for the job, then two for each step, so a job of two steps needs five.
  std::vector<Stage> expected;
};

void PrintTo(const JobCase& c, std::ostream* os) { *os << c.name; }

class WorkflowJobTimes : public ::testing::TestWithParam<JobCase> {};

TEST_P(WorkflowJobTimes, GiveTheJobAndEachStepTheirTimesAndStatuses) {
  const JobCase& c = GetParam();
  adapter::ProductionRandoms randoms;

  const auto events = WorkflowJobDataEvents::dataEvents(readJob(jobJson(c.jobMembers)),
                                                        readRun(runJson()), randoms, kFallback);

  // Stops the test on a mismatch, since the loop below indexes `expected` by the event's position.
  ASSERT_EQ(events.size(), c.expected.size()) << snapshots(events);
  std::set<std::string> ids;
  for (std::size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE("event " + std::to_string(i) + "\n" + snapshot(events[i]));
    const Stage& want = c.expected[i];
    const data::AttributeMap& attributes = events[i].attributes();
    EXPECT_EQ(events[i].timestamp(), want.timestamp);
    EXPECT_EQ(data::nameOf(events[i].status()), want.status);
    EXPECT_EQ(*attributes.find("buildStage.startedAt"), std::to_string(want.startedAt));
    const std::string* completedAt = attributes.find("buildStage.completedAt");
    // Stops the test unless both are present or both absent; the code below dereferences the
    // expected value on the strength of the attribute being there, and the other way round.
    ASSERT_EQ(completedAt != nullptr, want.completedAt.has_value());
    // Differences wrap as two's complement, as the builder computes them.
    const std::int64_t duration =
        want.completedAt ? static_cast<std::int64_t>(static_cast<std::uint64_t>(*want.completedAt) -
                                                     static_cast<std::uint64_t>(want.startedAt))
                         : 0;
    EXPECT_EQ(*attributes.find("event.duration"), std::to_string(duration));
    if (completedAt) {
      EXPECT_EQ(*completedAt, std::to_string(*want.completedAt));
    }
    // The set drops duplicates, so it ends up as large as the event list only if no id occurs
    // twice.
    ids.insert(events[i].id().toString());
  }
  EXPECT_EQ(ids.size(), events.size()) << "every event has an id of its own";
}

// A job without a completed_at ends with its latest step end, not with its last step: ends at
// 48002 and 47003 give 48002, and that second step, which ends before it starts, keeps its
// duration of -999. With no steps either, the fallback is used. A step that starts before the job
// pulls the job's start back with it: 5 seconds early plus step number 1 gives kJobStart - 4999.
// In the wrapping case the job's start becomes kMin, so its duration overflows too. Members placed
// before stepsMember must end in a comma.
const JobCase kJobCases[] = {
    {"StepWithBothTimes",
     stepsMember({stepJson(2, R"("started_at":"2024-05-06T07:08:20Z",)"
                              R"("completed_at":"2024-05-06T07:08:30Z")")}),
     {{kJobEnd, "successful", kJobStart, kJobEnd},
      {kJobStart + 8'002, "running", kJobStart + 8'002, std::nullopt},
      {kJobStart + 18'003, "successful", kJobStart + 8'002, kJobStart + 18'003}}},
    {"UnfinishedStepEndsOneMillisecondAfterItsStart",
     R"("status":"in_progress","conclusion":null,"completed_at":null,)" +
         stepsMember({stepJson(1, R"("status":"in_progress","conclusion":null,)"
                                  R"("started_at":"2024-05-06T07:08:13Z")")}),
     {{kJobStart + 1'002, "unknown", kJobStart, kJobStart + 1'002},
      {kJobStart + 1'001, "running", kJobStart + 1'001, std::nullopt},
      {kJobStart + 1'002, "unknown", kJobStart + 1'001, kJobStart + 1'002}}},
    {"StepWithoutTimesTakesTheJobsStart",
     stepsMember({stepJson(3, R"("started_at":null,"completed_at":null)")}),
     {{kJobEnd, "successful", kJobStart, kJobEnd},
      {kJobStart + 3, "running", kJobStart + 3, std::nullopt},
      {kJobStart + 4, "successful", kJobStart + 3, kJobStart + 4}}},
    {"NoSteps", "", {{kJobEnd, "successful", kJobStart, kJobEnd}}},
    {"NoStepsAndUnfinishedTakesTheFallback",
     R"("status":"queued","conclusion":null,"completed_at":null)",
     {{kFallback, "unknown", kJobStart, kFallback}}},
    {"UnfinishedJobEndsWithItsLatestStep",
     R"("completed_at":null,)" +
         stepsMember({stepJson(1, R"("started_at":"2024-05-06T07:08:12Z",)"
                                  R"("completed_at":"2024-05-06T07:09:00Z")"),
                      stepJson(2, R"("started_at":"2024-05-06T07:09:00Z",)"
                                  R"("completed_at":"2024-05-06T07:08:59Z")")}),
     {{kJobStart + 48'002, "successful", kJobStart, kJobStart + 48'002},
      {kJobStart + 1, "running", kJobStart + 1, std::nullopt},
      {kJobStart + 48'002, "successful", kJobStart + 1, kJobStart + 48'002},
      {kJobStart + 48'002, "running", kJobStart + 48'002, std::nullopt},
      {kJobStart + 47'003, "successful", kJobStart + 48'002, kJobStart + 47'003}}},
    {"StepsBeforeTheJobMoveItsStart",
     stepsMember({stepJson(1, R"("started_at":"2024-05-06T07:08:07Z",)"
                              R"("completed_at":"2024-05-06T07:08:08Z")")}),
     {{kJobEnd, "successful", kJobStart - 4'999, kJobEnd},
      {kJobStart - 4'999, "running", kJobStart - 4'999, std::nullopt},
      {kJobStart - 3'998, "successful", kJobStart - 4'999, kJobStart - 3'998}}},
    {"SkippedIsCancelledAndFailureFailed",
     R"("conclusion":"skipped",)" + stepsMember({stepJson(1, R"("conclusion":"skipped")"),
                                                 stepJson(2, R"("conclusion":"failure")")}),
     {{kJobEnd, "cancelled", kJobStart, kJobEnd},
      {kJobStart + 1, "running", kJobStart + 1, std::nullopt},
      {kJobStart + 2, "cancelled", kJobStart + 1, kJobStart + 2},
      {kJobStart + 2, "running", kJobStart + 2, std::nullopt},
      {kJobStart + 3, "failed", kJobStart + 2, kJobStart + 3}}},
    // The last representable millisecond plus the step number wraps to the most negative.
    {"TimesWrapAsTwosComplement",
     stepsMember({stepJson(1, R"("started_at":"+292278994-08-17T07:12:55.807Z")")}),
     {{kJobEnd, "successful", kMin, kJobEnd},
      {kMin, "running", kMin, std::nullopt},
      {kMin + 1, "successful", kMin, kMin + 1}}},
};

std::string caseName(const ::testing::TestParamInfo<JobCase>& info) { return info.param.name; }

// The case's name ends the test's full name, as in
// Cases/WorkflowJobTimes.GiveTheJobAndEachStepTheirTimesAndStatuses/NoSteps, which can be used to
// run one case alone.
INSTANTIATE_TEST_SUITE_P(Cases, WorkflowJobTimes, ::testing::ValuesIn(kJobCases), caseName);

TEST(WorkflowJobDataEvents, AJobOfTwoStepsInFull) {
  adapter::ProductionRandoms randoms;
  // The html_url has both a query and a fragment, to show which of them the step URLs keep.
  const GitHubWorkflowJob job = readJob(jobJson(
      R"("name":"unit tests","conclusion":"failure",)"
      R"("html_url":"https://github.example/acme/shop/actions/runs/4711/job/399?pr=5#logs",)" +
      stepsMember({stepJson(1, R"("name":"Set up job","started_at":"2024-05-06T07:08:12Z",)"
                               R"("completed_at":"2024-05-06T07:08:14Z")"),
                   stepJson(2, R"("name":"Run tests","conclusion":"failure",)"
                               R"("started_at":"2024-05-06T07:08:14Z",)"
                               R"("completed_at":"2024-05-06T07:10:39Z")")})));

  const auto events =
      WorkflowJobDataEvents::dataEvents(job, readRun(runJson()), randoms, kFallback);

  // These attributes are the same in all five events; source.url follows them and differs between
  // the job and its steps.
  const std::string groups =
      "  git.baseApiUrl=https://api.github.example\n"
      "  git.basePublicUrl=https://github.example\n"
      "  git.baseAvatarUrl=https://avatars.github.example\n"
      "  source.type=GitHubAction\n";
  // The job's URL without its fragment: the job's event adds #logs again, and the steps' events
  // add their own fragment.
  const std::string jobUrl = "https://github.example/acme/shop/actions/runs/4711/job/399?pr=5";
  // Job events relate to the run's module, "build", and step events to "build: unit tests", the
  // module and the job's name. The first step runs from 07:08:12 plus 1 ms to 07:08:14 plus 2 ms,
  // hence 2001; the second from 07:08:14 plus 2 ms to 07:10:39 plus 3 ms, hence 145001.
  EXPECT_EQ(snapshots(events),
            "build-stage failed 1714979440000\n"
            "  event.relatedTo=build\n"
            "  event.duration=148000\n"
            "  buildStage.startedAt=1714979292000\n"
            "  buildStage.completedAt=1714979440000\n"
            "  buildStage.name=unit tests\n"
            "  buildStage.category=phase\n"
            "  buildStage.url=" +
                jobUrl + "#logs\n" + groups + "  source.url=" + jobUrl +
                "#logs\n"
                "build-stage running 1714979292001\n"
                "  event.relatedTo=build: unit tests\n"
                "  event.duration=0\n"
                "  buildStage.startedAt=1714979292001\n"
                "  buildStage.name=Set up job\n"
                "  buildStage.category=step\n"
                "  buildStage.url=" +
                jobUrl + "#step:1:1\n" + groups + "  source.url=" + jobUrl +
                "#step:1:1\n"
                "build-stage successful 1714979294002\n"
                "  event.relatedTo=build: unit tests\n"
                "  event.duration=2001\n"
                "  buildStage.startedAt=1714979292001\n"
                "  buildStage.completedAt=1714979294002\n"
                "  buildStage.name=Set up job\n"
                "  buildStage.category=step\n"
                "  buildStage.url=" +
                jobUrl + "#step:1:1\n" + groups + "  source.url=" + jobUrl +
                "#step:1:1\n"
                "build-stage running 1714979294002\n"
                "  event.relatedTo=build: unit tests\n"
                "  event.duration=0\n"
                "  buildStage.startedAt=1714979294002\n"
                "  buildStage.name=Run tests\n"
                "  buildStage.category=step\n"
                "  buildStage.url=" +
                jobUrl + "#step:2:1\n" + groups + "  source.url=" + jobUrl +
                "#step:2:1\n"
                "build-stage failed 1714979439003\n"
                "  event.relatedTo=build: unit tests\n"
                "  event.duration=145001\n"
                "  buildStage.startedAt=1714979294002\n"
                "  buildStage.completedAt=1714979439003\n"
                "  buildStage.name=Run tests\n"
                "  buildStage.category=step\n"
                "  buildStage.url=" +
                jobUrl + "#step:2:1\n" + groups + "  source.url=" + jobUrl + "#step:2:1\n");
}

TEST(WorkflowJobDataEvents, TheStepUrlReplacesOnlyTheFragment) {
  // Only the step's number shows in the URL: 12 gives the fragment #step:12:1.
  const GitHubWorkflowJobStep step = util::CoreJson.asA<GitHubWorkflowJobStep>(stepJson(12));
  const std::pair<const char*, const char*> cases[] = {
      {"https://github.example/a/b/actions/runs/1/job/2",
       "https://github.example/a/b/actions/runs/1/job/2#step:12:1"},
      {"https://github.example/a/b/job/2#step:3:1", "https://github.example/a/b/job/2#step:12:1"},
      {"https://u@github.example:8443/job/2?check_suite_focus=true#x",
       "https://u@github.example:8443/job/2?check_suite_focus=true#step:12:1"},
  };
  for (const auto& [htmlUrl, expected] : cases) {
    // The URL is pasted into the JSON unescaped, so a case must not contain quotes or backslashes.
    // User info, port and query must come back unchanged, and an existing step fragment is
    // replaced, not extended.
    const GitHubWorkflowJob job = readJob(jobJson(std::string(R"("html_url":")") + htmlUrl + "\""));
    EXPECT_EQ(WorkflowJobDataEvents::stepUrl(job, step).toString(), expected);
  }
}

}  // namespace
}  // namespace ostrevane::cli::github

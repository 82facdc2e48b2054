// Plain files: one file event per match with its content type, the verbose transcript, and
// the empty include list that turns the collector off.

#include "cli/collectors/files/files_events_collector.hpp"

#include <gtest/gtest.h>

#include "data/data_event_type.hpp"
#include "support/cli_upload.hpp"
#include "support/run_context_builder.hpp"
#include "support/temp_dir.hpp"

namespace ostrevane::cli::collectors {
namespace {

namespace fs = std::filesystem;
using Entries = std::vector<std::pair<std::string, std::string>>;
using testing::linesOf;
using testing::RunContextFixture;

// Keeps the attributes as a list of pairs in their own order, so comparing two lists checks the
// order of the entries besides keys and values.
Entries attributesOf(const data::DataEvent& event) {
  Entries entries;
  for (const auto& entry : event.attributes()) {
    entries.emplace_back(entry.key, entry.value);
  }
  return entries;
}

// Gives each test its own temporary directory with the collector's root in "work" below it. A test
// first writes its files, then collect runs the collector and returns the events in the order they
// were delivered. GoogleTest builds a new fixture object per test, so files do not carry over.
class FilesEventsCollectorTest : public ::testing::Test {
 protected:
  fs::path root() const { return m_dir.path() / "work"; }
  void write(const std::string& relative) const {
    m_dir.write(fs::path("work") / relative, "content of " + relative);
  }
  std::vector<data::DataEvent> collect(RunContextFixture& run,
                                       const std::vector<std::string>& include,
                                       const std::vector<std::string>& exclude = {}) {
    // Has no effect when write has already created the root; otherwise it lets a test collect from
    // an empty directory.
    fs::create_directories(root());
    std::vector<data::DataEvent> events;
    // The callback receives a reference, so the event is copied into the vector to outlive the
    // call.
    collectFileEvents(*run.context, root(), include, exclude,
                      [&events](const data::DataEvent& event) { events.push_back(event); });
    return events;
  }

 private:
  ostrevane::testing::TempDir m_dir;
};

TEST_F(FilesEventsCollectorTest, MakesOneFileEventPerMatchAndLogsEachStep) {
  write("logs/app.log");
  write("logs/skip.log");
  write("reports/summary.json");
  write("reports/api.openapi.yaml");
  write("reports/LICENSE");
  write("reports/ignored.tmp");
  // The third argument turns on the verbose output that the transcript below is compared with.
  RunContextFixture infrastructure({}, {}, true);
  // Six files are written and four remain. skip.log and ignored.tmp match an include pattern but
  // are excluded again, and LICENSE needs a pattern of its own because it has no dot for *.* to
  // match.
  const std::vector<data::DataEvent> events =
      collect(infrastructure, {"**/logs/*.log", "**/reports/*.*", "**/LICENSE"},
              {"**/skip.log", "**/*.tmp"});

  struct Expected {
    std::string name;
    std::string path;
    std::string contentType;
  };
  // The order is that of the paths compared byte by byte, not that of the patterns: LICENSE comes
  // before api.openapi.yaml because capitals sort first, though its pattern is the last. Two types
  // show special cases: the double extension .openapi.yaml has its own type, and a name without an
  // extension becomes application/octet-stream.
  const std::vector<Expected> expected{
      {"app.log", "logs/app.log", "text/plain"},
      {"LICENSE", "reports/LICENSE", "application/octet-stream"},
      {"api.openapi.yaml", "reports/api.openapi.yaml", "application/vnd.openapi.spec"},
      {"summary.json", "reports/summary.json", "application/json"},
  };
  // The extra event is the timing event, which follows the file events.
  ASSERT_EQ(events.size(), expected.size() + 1);
  // The clock is not advanced in this test, so one time prefix fits all the lines and the duration
  // is 0ms.
  const std::string time = io::formatUtcMicros(infrastructure.clock.nowMicros()) + ":  ";
  std::vector<std::string> transcript{
      time + "Collecting file events with patterns [**/logs/*.log, **/reports/*.*, **/LICENSE]",
      time + "Found 4 files for collection"};
  // The transcript grows along with the checks because its lines contain the event ids, which are
  // known only from the collected events.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const data::DataEvent& event = events[i];
    const Expected& file = expected[i];
    EXPECT_EQ(event.type(), data::DataEventType::file());
    EXPECT_EQ(event.status(), data::DataEventStatus::successful);
    EXPECT_FALSE(event.attachments().has_value());
    EXPECT_EQ(event.timestamp(), infrastructure.clock.millis());
    // Both file.path and collector.source are relative to the root, so the temporary directory
    // does not appear in them.
    EXPECT_EQ(attributesOf(event), (Entries{{"file.name", file.name},
                                            {"file.path", file.path},
                                            {"file.contentType", file.contentType},
                                            {"file.category", "event"},
                                            {"collector.id", "files"},
                                            {"collector.source", file.path}}));
    transcript.push_back(time + "Collecting file event " + event.id().toString() + ": " +
                         file.name + " as " + file.contentType + " from " + file.path);
  }
  transcript.push_back(time + "Finished collecting file events (took 0ms)");
  EXPECT_EQ(linesOf(infrastructure.out.str()), transcript);

  const data::DataEvent& timing = events.back();
  EXPECT_EQ(timing.type(), data::DataEventType::ostrevane());
  const std::string now = std::to_string(infrastructure.clock.millis());
  EXPECT_EQ(attributesOf(timing), (Entries{{"ostrevane.category", "collect-files"},
                                           {"ostrevane.startedAt", now},
                                           {"ostrevane.completedAt", now}}));
}

TEST_F(FilesEventsCollectorTest, AnEmptyIncludeListSendsNothingAndAMatchlessOneATimingEvent) {
  write("a.log");
  // The events have to be the same in both modes; verbose may change just the output.
  for (bool verbose : {true, false}) {
    SCOPED_TRACE(verbose);
    RunContextFixture quiet({}, {}, verbose);
    // An exclude pattern that could not even compile is not looked at.
    EXPECT_TRUE(collect(quiet, {}, {"[broken"}).empty());
    const std::string time = io::formatUtcMicros(quiet.clock.nowMicros()) + ":  ";
    EXPECT_EQ(quiet.out.str(), verbose ? time + "Ignoring file event collection\n" : "");

    // A list that matches nothing still counts as a collection and yields its timing event, unlike
    // the empty list above, which yields no event at all.
    RunContextFixture matchless({}, {}, verbose);
    const std::vector<data::DataEvent> events = collect(matchless, {"**/*.xml"});
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(*events[0].attributes().find("ostrevane.category"), "collect-files");
    EXPECT_EQ(linesOf(matchless.out.str()),
              verbose ? (std::vector<std::string>{
                            time + "Collecting file events with patterns [**/*.xml]",
                            time + "Found 0 files for collection",
                            time + "Finished collecting file events (took 0ms)"})
                      : std::vector<std::string>{});
  }
}

TEST_F(FilesEventsCollectorTest, TakesTheStartAndEndTimesFromTheRunsClock) {
  write("a.log");
  RunContextFixture infrastructure;
  const std::int64_t start = infrastructure.clock.millis();
  std::vector<data::DataEvent> events;
  // Calls the collector directly, since the callback has to move the clock during the run. The
  // single file event advances it by 7 ms, so the start must have been read before that delivery
  // and the end after it. The advance made on the timing event comes too late to change that
  // event's values.
  collectFileEvents(*infrastructure.context, root(), {"**/*.log"}, {},
                    [&](const data::DataEvent& event) {
                      events.push_back(event);
                      infrastructure.clock.advanceMillis(7);
                    });
  ASSERT_EQ(events.size(), 2U);
  EXPECT_EQ(events[0].timestamp(), start);
  EXPECT_EQ(*events[1].attributes().find("ostrevane.startedAt"), std::to_string(start));
  EXPECT_EQ(*events[1].attributes().find("ostrevane.completedAt"), std::to_string(start + 7));
  // The timing event is stamped with the time of completion, not with the start.
  EXPECT_EQ(events[1].timestamp(), start + 7);
}

}  // namespace
}  // namespace ostrevane::cli::collectors

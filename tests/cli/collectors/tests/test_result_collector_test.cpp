// The frame that hands report files to a parser: order, tagging, file times, the timing
// event, failures; and the parsers' text attachments.

#include "cli/collectors/tests/test_result_collector.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "adapter/file_times.hpp"
#include "adapter/production_randoms.hpp"
#include "adapter/temporary_path.hpp"
#include "adapter/termination_signals.hpp"
#include "cli/collectors/tests/dart/dart_test_result_parser.hpp"
#include "cli/collectors/tests/junit/junit_test_result_parser.hpp"
#include "data/data_event_type.hpp"
#include "port/ostrevane_randoms.hpp"
#include "support/bounded_call.hpp"
#include "support/fifo_reader.hpp"
#include "support/temp_dir.hpp"

namespace ostrevane::cli::collectors {
namespace {

namespace fs = std::filesystem;
using ostrevane::testing::TempDir;

// Every reading is one millisecond after the one before.
class TickingClock final : public io::Clock {
 public:
  // Steps before it returns, so the first reading is 1'700'000'000'001'000 and no two readings are
  // equal. The timing test depends on that to tell which reading ended up in which field.
  std::int64_t nowMicros() override { return m_micros += 1000; }

 private:
  // A whole number of milliseconds, so no remainder appears when a reading that is a multiple of
  // 1000 microseconds is cut down to milliseconds.
  std::int64_t m_micros = 1'700'000'000'000'000;
};

// Reads until read() returns 0, which stands for the end of the input. An input that was closed
// therefore comes back as an empty string, and one that fails to read has to throw, or the two
// could not be told apart.
std::string readAll(ReportInput& input) {
  std::string bytes;
  char buffer[3];  // small, so that a report takes several reads
  for (std::size_t n; (n = input.read(buffer, sizeof buffer)) > 0;) {
    // The length is passed because the buffer has no terminator and may still hold bytes of an
    // earlier, longer read. It also keeps a NUL byte inside a report.
    bytes.append(buffer, n);
  }
  return bytes;
}

// A parser for the tests: one event per line of the report, timestamped with the file time it
// is given. A line "tagged" gives an event that holds "collector.id" already, before its own
// attributes; "attach:TEXT" attaches TEXT as "system-out.txt"; "fail" throws.
class LineParser final : public TestResultParser {
 public:
  // Stores a pointer to the caller's trace, so the trace has to outlive the parser. The id "lines"
  // given to the base class is what the tests later find under "collector.id".
  LineParser(std::vector<std::string>& trace, ReportTime reportTime)
      : TestResultParser(data::attributes::DataEventCollectorId::factory().of("lines"), reportTime),
        m_trace(&trace) {}

  // Gathers the events of the whole report in a local vector, so a "fail" line loses the events of
  // the lines before it as well: none of them has reached the sink yet.
  std::vector<data::DataEvent> parseTestResults(const ParseContext& context, ReportInput& input,
                                                std::int64_t creationTimeMillis) const override {
    // Recorded before the first read, so that an empty report and a failing one show up in the
    // trace too.
    m_trace->push_back("parse " + input.name());
    std::vector<data::DataEvent> events;
    std::istringstream lines(readAll(input));
    for (std::string line; std::getline(lines, line);) {
      if (line == "fail") {
        throw std::runtime_error("cannot parse " + input.name());
      }
      // Drawn before the attachment is made, because the attachment's file name contains the
      // event's id.
      const data::DataEventId id = port::random(data::DataEventId::factory(), context.randoms);
      data::AttributeMap attributes;
      // Both collector keys go in ahead of "line", so that a test can see whether tagging keeps
      // their position or moves them to the end.
      if (line == "tagged") {
        attributes.put("collector.id", "other");
        attributes.put("collector.source", "elsewhere");
      }
      attributes.put("line", line);
      data::DataEvent::Attachments attachments;
      // rfind with position 0 can match only at the start, which makes it a prefix test. The
      // prefix has seven characters, so substr(7) turns "attach: out " into " out " with both
      // spaces kept.
      if (line.rfind("attach:", 0) == 0) {
        // No attachment comes back for a blank text. The event's attachments then stay without a
        // value, which is different from holding an empty list.
        if (auto attachment = maybeCreateAttachment(context.attachmentsDir, id, "system-out.txt",
                                                    line.substr(7))) {
          attachments = std::vector<data::DataEventAttachment>{*attachment};
        }
      }
      events.emplace_back(data::DataEventType::note(), id, creationTimeMillis,
                          data::DataEventStatus::successful, attachments, attributes);
    }
    return events;
  }

 private:
  // A pointer, because parseTestResults() is const and still has to append to the trace.
  std::vector<std::string>* m_trace;
};

// Keeps the order of iteration, so that comparing the result checks the places of the attributes
// and not just their values.
std::vector<std::pair<std::string, std::string>> attributesOf(const data::DataEvent& event) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto& entry : event.attributes()) {
    entries.emplace_back(entry.key, entry.value);
  }
  return entries;
}

class TestResultCollectorTest : public ::testing::Test {
 protected:
  // The body runs once all members are built, so the temporary directory is usable here although
  // it is declared last.
  TestResultCollectorTest() { fs::create_directories(attachments()); }

  fs::path root() const { return m_dir.path() / "work"; }
  fs::path attachments() const { return m_dir.path() / "attachments"; }
  // Paths are relative to root(), the same form in which a report's name is expected back in
  // "collector.source".
  fs::path write(const std::string& relative, const std::string& content) const {
    return m_dir.write(fs::path("work") / relative, content);
  }

  // Runs the frame with the sink writing into `trace` as well, so the trace shows how
  // parsing and delivery interleave.
  void collect(const TestResultParser& parser, const std::vector<std::string>& include,
               const std::vector<std::string>& exclude = {}) {
    const EventSink sink = [this](const data::DataEvent& event) {
      if (onEvent) {
        onEvent(event);
      }
      const std::string* line = event.attributes().find("line");
      trace.push_back("sink " + (line != nullptr ? *line : event.type().toString()));
      events.push_back(event);
    };
    collectAndParseTestResults(clock, randoms, root(), attachments(), include, exclude, parser,
                               sink, terminal);
  }

  TickingClock clock;
  adapter::ProductionRandoms randoms;
  std::ostringstream out;
  std::ostringstream err;
  io::Terminal terminal{out, err};
  std::vector<std::string> trace;
  std::vector<data::DataEvent> events;
  // Called with each event the sink takes, before it is kept.
  std::function<void(const data::DataEvent&)> onEvent;

 private:
  TempDir m_dir;
};

// The expected order compares whole path strings. Comparing by path component, as fs::path does,
// would put "a" before "a-b" and swap the first two reports. "a/other.txt" drops out because it
// misses the include pattern, "skipped/TEST-x.txt" because its directory is excluded.
TEST_F(TestResultCollectorTest, HandsEachReportToTheParserInPathOrderAndTagsItsEvents) {
  write("b/TEST-x.txt", "b1\ntagged\n");
  write("a/TEST-x.txt", "a1\na2\n");
  write("a-b/TEST-x.txt", "");  // "-" sorts before "/": this comes first, and gives nothing
  write("a/other.txt", "not a report\n");
  write("skipped/TEST-x.txt", "excluded\n");
  LineParser parser(trace, ReportTime::creation);
  collect(parser, {"**/TEST-*.txt"}, {"**/skipped"});

  const std::string base = root().string();
  // The sink entries of a report stand before the next "parse", so events are delivered report by
  // report and not after the whole search.
  EXPECT_EQ(trace, (std::vector<std::string>{"parse " + base + "/a-b/TEST-x.txt",
                                             "parse " + base + "/a/TEST-x.txt", "sink a1",
                                             "sink a2", "parse " + base + "/b/TEST-x.txt",
                                             "sink b1", "sink tagged", "sink ostrevane"}));
  // Two events from "a", two from "b" and the timing event; the empty report in "a-b" adds none.
  ASSERT_EQ(events.size(), 5U);
  using Entries = std::vector<std::pair<std::string, std::string>>;
  // Where the parser set no collector attributes, they are appended after its own, first the id
  // and then the source. The source is relative to the root, while the parser sees the name with
  // the root in front.
  EXPECT_EQ(
      attributesOf(events[0]),
      (Entries{{"line", "a1"}, {"collector.id", "lines"}, {"collector.source", "a/TEST-x.txt"}}));
  EXPECT_EQ(
      attributesOf(events[2]),
      (Entries{{"line", "b1"}, {"collector.id", "lines"}, {"collector.source", "b/TEST-x.txt"}}));
  // Attributes the parser set keep their places and take the collector's values.
  EXPECT_EQ(attributesOf(events[3]), (Entries{{"collector.id", "lines"},
                                              {"collector.source", "b/TEST-x.txt"},
                                              {"line", "tagged"}}));
}

TEST_F(TestResultCollectorTest, GivesTheParserTheFileTimeItAsksFor) {
  const fs::path report = write("TEST-a.txt", "one\n");
  // The time ends in 123 ms, so rounding to whole seconds would be noticed. from_sys is needed
  // because the file clock may count from another epoch than the system clock.
  fs::last_write_time(
      report, std::chrono::file_clock::from_sys(std::chrono::sys_time<std::chrono::milliseconds>(
                  std::chrono::milliseconds(1'600'000'000'123))));
  // Read after the modification time was set, because that time is also the expected creation time
  // where the file system reports none.
  const adapter::FileTimes times = adapter::readFileTimes(report);
  for (const auto& [choice, expected] :
       {std::pair{ReportTime::creation, times.createdMillis.value_or(times.lastModifiedMillis)},
        std::pair{ReportTime::lastModified, std::int64_t{1'600'000'000'123}}}) {
    // Events pile up over collect() calls; without this the second pass would find four of them
    // and check the first pass's event.
    events.clear();
    LineParser parser(trace, choice);
    collect(parser, {"**/TEST-*.txt"});
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[0].timestamp(), expected);
    EXPECT_EQ(reportFileTimeMillis(report, choice), expected);
  }
}

// Covers a pattern that matches, one that matches nothing and an empty include list. The timing
// event is due in all three cases.
TEST_F(TestResultCollectorTest, EndsWithATimingEventThatCoversTheSearch) {
  write("TEST-a.txt", "one\n");
  LineParser parser(trace, ReportTime::creation);
  for (const std::vector<std::string>& include :
       {std::vector<std::string>{"**/TEST-*.txt"}, {"**/nothing"}, {}}) {
    events.clear();
    // This reading is a tick of its own, so the frame's two readings must be before + 1 and before
    // + 2. A further reading inside the frame would break the exact values below.
    const std::int64_t before = clock.millis();
    collect(parser, include);
    ASSERT_FALSE(events.empty());
    const data::DataEvent& timing = events.back();
    // The conditional operator binds more weakly than ||, so the whole disjunction picks between 1
    // and 2. empty() comes first because include[0] must not be reached on an empty list.
    EXPECT_EQ(events.size(), include.empty() || include[0] == "**/nothing" ? 1U : 2U);
    EXPECT_EQ(timing.type(), data::DataEventType::ostrevane());
    EXPECT_EQ(timing.status(), data::DataEventStatus::successful);
    EXPECT_FALSE(timing.attachments().has_value());
    // The clock is read once before the search and once after the last report.
    const std::string started = std::to_string(before + 1);
    const std::string completed = std::to_string(before + 2);
    using Entries = std::vector<std::pair<std::string, std::string>>;
    // The list is complete, so it also shows that the timing event is not tagged with a collector
    // id or source.
    EXPECT_EQ(attributesOf(timing), (Entries{{"ostrevane.category", "collect-test-results"},
                                             {"ostrevane.startedAt", started},
                                             {"ostrevane.completedAt", completed}}));
    EXPECT_EQ(timing.timestamp(), before + 2);
  }
}

// The report in "b" yields "second" before it fails, but LineParser returns its events only at the
// end, so just "first" from "a" is delivered.
TEST_F(TestResultCollectorTest, AnErrorLeavesAtOnceKeepingWhatWasDelivered) {
  write("a/TEST-1.txt", "first\n");
  write("b/TEST-2.txt", "second\nfail\n");
  write("c/TEST-3.txt", "third\n");
  LineParser parser(trace, ReportTime::creation);
  EXPECT_THROW(collect(parser, {"**/TEST-*.txt"}), std::runtime_error);
  // Nothing of the failed report, no later report, no timing event.
  ASSERT_EQ(events.size(), 1U);
  EXPECT_EQ(*events[0].attributes().find("line"), "first");
  // The last entry is the start of the failing report, so the report in "c" was not handed to the
  // parser.
  EXPECT_EQ(trace.back(), "parse " + root().string() + "/b/TEST-2.txt");

  // A malformed pattern fails before anything is parsed.
  events.clear();
  // The bracket is never closed. The reports from above are still on disk, so an empty event list
  // means that the run stopped before any delivery.
  EXPECT_THROW(collect(parser, {"**/[TEST"}), std::exception);
  EXPECT_TRUE(events.empty());
}

// Hands one event per line to the sink while it reads; a line "bad" makes the report
// unreadable after the lines before it went out, a line "fail" throws.
class StreamingLineParser final : public TestResultParser {
 public:
  StreamingLineParser()
      : TestResultParser(data::attributes::DataEventCollectorId::factory().of("lines")) {}

  // The frame is expected to choose streamTestResults() instead. ADD_FAILURE marks the test as
  // failed without stopping it, so a value still has to be returned.
  std::vector<data::DataEvent> parseTestResults(const ParseContext&, ReportInput&,
                                                std::int64_t) const override {
    ADD_FAILURE() << "the frame streams";
    return {};
  }

  // There are two ways to fail: false reports an unreadable report and lets the run go on with the
  // next one, an exception ends the run. In both cases earlier lines have already gone to the
  // sink, and the frame has to take them back.
  bool streamTestResults(const ParseContext& context, ReportInput& input, std::int64_t,
                         const std::function<void(data::DataEvent&&)>& sink) const override {
    std::istringstream lines(readAll(input));
    for (std::string line; std::getline(lines, line);) {
      if (line == "bad") {
        return false;
      }
      if (line == "fail") {
        throw std::runtime_error("cannot parse " + input.name());
      }
      sink(data::DataEvent(data::DataEventType::note(),
                           port::random(data::DataEventId::factory(), context.randoms), 0,
                           data::DataEventStatus::successful, std::nullopt, {{"line", line}}));
    }
    return true;
  }
};

// Records what the frame does with a rewindable sink; `kept` holds what survives.
class TracingReportSink final : public ReportEventSink {
 public:
  void accept(const data::DataEvent& event) override {
    const std::string* line = event.attributes().find("line");
    trace.push_back(line != nullptr ? *line : event.type().toString());
    kept.push_back(event);
  }
  void commit() override {
    trace.emplace_back("commit");
    // Marks everything kept so far as final; a later rollback cuts back to this length and no
    // further.
    m_committed = kept.size();
  }
  void rollback() override {
    trace.emplace_back("rollback");
    // After "a1", "a2" and a commit the mark is 2. "b1" makes the length 3, and the rollback
    // erases from index 2 on, which leaves "a1" and "a2".
    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(m_committed), kept.end());
  }
  std::vector<std::string> trace;
  std::vector<data::DataEvent> kept;

 private:
  // Starts at zero, so a rollback before the first commit drops everything.
  std::size_t m_committed = 0;
};

TEST_F(TestResultCollectorTest, AStreamedReportCommitsWhenReadAndRollsBackWhenNot) {
  write("a/TEST-1.txt", "a1\na2\n");
  write("b/TEST-2.txt", "b1\nbad\n");
  write("c/TEST-3.txt", "c1\n");
  const StreamingLineParser parser;
  TracingReportSink sink;
  // Called directly and not through collect(), because collect() passes a plain function, which
  // has no commit or rollback.
  collectAndParseTestResults(clock, randoms, root(), attachments(), {"**/TEST-*.txt"}, {}, parser,
                             sink, terminal);
  // The unreadable report in "b" does not stop the run: "c1" follows its rollback. The timing
  // event gets a commit of its own.
  EXPECT_EQ(sink.trace, (std::vector<std::string>{"a1", "a2", "commit", "b1", "rollback", "c1",
                                                  "commit", "ostrevane", "commit"}));
  // "a1", "a2", "c1" and the timing event. Index 2 is "c1" because the rollback removed "b1" from
  // that place.
  ASSERT_EQ(sink.kept.size(), 4U);
  EXPECT_EQ(attributesOf(sink.kept[2]),
            (std::vector<std::pair<std::string, std::string>>{
                {"line", "c1"}, {"collector.id", "lines"}, {"collector.source", "c/TEST-3.txt"}}));

  // An error rolls the report's events back before it leaves; no timing event follows.
  write("b/TEST-2.txt", "b1\nfail\n");
  TracingReportSink failing;
  EXPECT_THROW(collectAndParseTestResults(clock, randoms, root(), attachments(), {"**/TEST-*.txt"},
                                          {}, parser, failing, terminal),
               std::runtime_error);
  // Ends with the rollback, so neither the report in "c" nor a timing event came after the error.
  EXPECT_EQ(failing.trace, (std::vector<std::string>{"a1", "a2", "commit", "b1", "rollback"}));
  EXPECT_EQ(failing.kept.size(), 2U);

  // Through a plain sink the same reports give the same events, each report's after it ended.
  write("b/TEST-2.txt", "b1\nbad\n");
  // A plain function cannot take an event back, so the frame has to hold a report's events until
  // the report is known to be readable. The missing "sink b1" shows that it does.
  collect(parser, {"**/TEST-*.txt"});
  EXPECT_EQ(trace, (std::vector<std::string>{"sink a1", "sink a2", "sink c1", "sink ostrevane"}));
}

TEST_F(TestResultCollectorTest, AnAttachmentOfTheParserLandsInTheAttachmentsDirectory) {
  // The line end is not part of the text, so the two texts are " out " and a space with a tab.
  write("TEST-a.txt", "attach: out \nattach: \t\n");
  LineParser parser(trace, ReportTime::creation);
  collect(parser, {"**/TEST-*.txt"});
  ASSERT_EQ(events.size(), 3U);
  ASSERT_TRUE(events[0].attachments().has_value());
  ASSERT_EQ(events[0].attachments()->size(), 1U);
  const data::DataEventAttachment& attachment = events[0].attachments()->front();
  // The id in front keeps attachments of the same name from different events apart.
  const fs::path expected = attachments() / (events[0].id().toString() + "-system-out.txt");
  EXPECT_EQ(attachment,
            (data::DataEventAttachment{"system-out.txt", expected.string(), "text/plain"}));
  EXPECT_EQ(ostrevane::testing::readFile(expected), " out ");
  // A blank text attaches nothing.
  EXPECT_FALSE(events[1].attachments().has_value());
  // Counts the files in the directory: the blank text must not leave an empty file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(attachments()), fs::directory_iterator()), 1);
}

// A report found by the search and replaced by a FIFO or a folder before it is read (here once
// the report before it has given its events) cannot be opened, for either parser: the call
// fails without waiting for a writer, naming the report with its control characters escaped
// and the reason, and the events of the reports before it stay delivered.
TEST_F(TestResultCollectorTest, AReportReplacedByNoRegularFileFailsWithoutWaiting) {
  // A JUnit report in place of which there is no regular file ends the collection, as one that
  // cannot be opened does; a Dart file is one that cannot be read: its failure line, and the
  // collection goes on.
  const std::string dart =
      ostrevane::testing::readFile(ostrevane::testing::fixture("dart/worked-example.jsonl"));
  const std::string junit = "<testsuite name='S'><testcase name='t'/></testsuite>";
  struct Case {
    const TestResultParser* parser;
    std::string extension;
    std::string report;
    std::string replacement;
    std::string reason;
    bool endsTheCollection;
  };
  const std::vector<Case> cases{
      {&junit::junitTestResultParser(), ".xml", junit, "FIFO", "Not a regular file", true},
      {&junit::junitTestResultParser(), ".xml", junit, "folder", "Is a directory", true},
      {&dart::DartTestResultParser::instance(), ".json", dart, "FIFO", "Not a regular file", false},
      {&dart::DartTestResultParser::instance(), ".json", dart, "folder", "Is a directory", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parser->collectorId().value() + " and a " + c.replacement);
    events.clear();
    out.str("");
    err.str("");
    write("a/TEST-1" + c.extension, c.report);
    write("b\x07/TEST-2" + c.extension, c.report);
    const fs::path second = root() / "b\x07" / ("TEST-2" + c.extension);
    onEvent = [&](const data::DataEvent&) {
      ostrevane::testing::replaceFoundFile(second, c.replacement);
    };
    const std::string message =
        "Cannot open report " + root().string() + "/b%07/TEST-2" + c.extension + ": " + c.reason;
    try {
      ostrevane::testing::callWithoutAWriter(
          second, [&] { collect(*c.parser, {"**/TEST-*" + c.extension}); });
      EXPECT_FALSE(c.endsTheCollection) << "no error";
    } catch (const std::system_error& error) {
      EXPECT_TRUE(c.endsTheCollection) << error.what();
      EXPECT_EQ(std::string(error.what()), message);
    }
    ASSERT_FALSE(events.empty());
    for (const data::DataEvent& event : events) {
      const std::string* source = event.attributes().find("collector.source");
      if (c.endsTheCollection || source != nullptr) {
        EXPECT_EQ(source != nullptr ? *source : "", "a/TEST-1" + c.extension);
      } else {
        EXPECT_EQ(event.type(), data::DataEventType::ostrevane());
      }
    }
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(out.str(),
              c.endsTheCollection ? "" : "Failure(reason=std::exception: " + message + ")\n");
    fs::remove_all(root());
  }
}

// A Dart file found by the search and replaced by a link to a file that reports no size and
// goes on for ever in effect (the page map of the process) before it is read: the parser holds
// its report whole, and it is read no further than the bound for such a file, within seconds
// and a bounded amount of memory. It is one that cannot be read: its failure line, naming it and
// the bound, and the collection goes on.
TEST_F(TestResultCollectorTest, ADartFileReplacedByALinkToAnEndlessFileFailsAtTheBound) {
  const std::string dart =
      ostrevane::testing::readFile(ostrevane::testing::fixture("dart/worked-example.jsonl"));
  write("a/TEST-1.json", dart);
  write("b/TEST-2.json", dart);
  const fs::path second = root() / "b" / "TEST-2.json";
  onEvent = [&](const data::DataEvent&) {
    ostrevane::testing::replaceFoundFile(second, "/proc/self/pagemap");
  };
  ostrevane::testing::callWithinBounds(
      [&] { collect(dart::DartTestResultParser::instance(), {"**/TEST-*.json"}); },
      std::chrono::seconds(20), std::size_t{1} << 30);
  EXPECT_EQ(out.str(), "Failure(reason=std::exception: Cannot read report " + second.string() +
                           ": more than 67108864 bytes (limit for a file that reports no size))\n");
  EXPECT_EQ(err.str(), "");
  ASSERT_EQ(events.size(), 2U);
  EXPECT_EQ(*events[0].attributes().find("collector.source"), "a/TEST-1.json");
  EXPECT_EQ(events[1].type(), data::DataEventType::ostrevane());
}

// With a bound, a report is read no further than it held when it was opened, and one that
// reported a size of 0 then no further than the bound for such a file: past it, a read fails
// naming the report (escaped) and the bound. Without one, a report is read to its end.
TEST(FileReportInputTest, ABoundedReportIsReadNoFurtherThanItsBound) {
  TempDir dir;
  const fs::path log = dir.write("r.json", "first\n");
  FileReportInput bounded(log, "./r.json", false, adapter::ReadBound{});
  FileReportInput whole(log, "./r.json");
  std::ofstream(log, std::ios::binary | std::ios::app) << "second\n";
  EXPECT_EQ(readAll(bounded), "first\n");
  EXPECT_EQ(readAll(whole), "first\nsecond\n");

  FileReportInput status("/proc/self/status", "./status\x1b[2J", false, adapter::ReadBound{10});
  try {
    readAll(status);
    ADD_FAILURE() << "read past the bound";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()),
              "Cannot read report ./status%1B[2J: more than 10 bytes (limit for a file that "
              "reports no size)");
  }
  FileReportInput unbounded("/proc/self/status", "./status");
  EXPECT_EQ(readAll(unbounded).rfind("Name:", 0), 0U);
}

TEST(FileReportInputTest, ReadsTheFileAndNamesItInErrors) {
  TempDir dir;
  const fs::path file = dir.write("r.xml", std::string("a\0b", 3));
  FileReportInput input(file, "./r.xml");
  EXPECT_EQ(input.name(), "./r.xml");
  EXPECT_EQ(readAll(input), std::string("a\0b", 3));
  input.close();
  EXPECT_EQ(readAll(input), "");

  // What cannot be opened, and what is no regular file (a directory, which Linux would open, and
  // a FIFO without a writer, which is not waited on), fails naming the report and why.
  ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0600), 0);
  struct Case {
    fs::path path;
    std::string name;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {dir.path() / "gone.xml", "./gone.xml",
            "Cannot open report ./gone.xml: No such file or directory"},
           {dir.path(), "./dir", "Cannot open report ./dir: Is a directory"},
           {dir.path() / "pipe", "./pipe\x1b[2J",
            "Cannot open report ./pipe%1B[2J: Not a regular file"},
       }) {
    SCOPED_TRACE(c.name);
    try {
      ostrevane::testing::callWithoutAWriter(c.path,
                                             [&] { FileReportInput opened(c.path, c.name); });
      ADD_FAILURE() << "opened";
    } catch (const std::system_error& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
  EXPECT_THROW(
      static_cast<void>(reportFileTimeMillis(dir.path() / "gone.xml", ReportTime::creation)),
      std::system_error);
}

TEST(MaybeCreateAttachmentTest, WritesTheTextUnchangedUnlessItIsBlank) {
  TempDir dir;
  adapter::ProductionRandoms randoms;
  const data::DataEventId id = port::random(data::DataEventId::factory(), randoms);
  // Worked out beforehand, so that the loop can check that a blank text creates no file.
  const fs::path file = dir.path() / (id.toString() + "-system-out.txt");
  // Blank by the Unicode set: ASCII white space, U+001C..U+001F, no-break and other spaces,
  // line and paragraph separators.
  for (const std::string& blank :
       {std::string(), std::string(" \t\n\r\v\f"), std::string("\x1C\x1F"),
        std::string("\u00A0\u2007\u202F"), std::string("\u2028\u2029\u3000")}) {
    // The spaces outside ASCII take several bytes in UTF-8, U+00A0 for example C2 A0, so a check
    // of single bytes against the ASCII white space would take them for text.
    EXPECT_EQ(TestResultParser::maybeCreateAttachment(dir.path(), id, "system-out.txt", blank),
              std::nullopt)
        << blank;
    EXPECT_FALSE(fs::exists(file));
  }
  const auto first =
      TestResultParser::maybeCreateAttachment(dir.path(), id, "system-out.txt", " x ");
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first, (data::DataEventAttachment{"system-out.txt", file.string(), "text/plain"}));
  // Blankness only decides whether to write; the text itself is not trimmed.
  EXPECT_EQ(ostrevane::testing::readFile(file), " x ");
  // The same id and name again: the file is replaced, the attachment is equal.
  EXPECT_EQ(TestResultParser::maybeCreateAttachment(dir.path(), id, "system-out.txt", "é\n"),
            first);
  EXPECT_EQ(ostrevane::testing::readFile(file), "é\n");

  try {
    // The directory is not created on demand; the caller has to provide it, as the fixture above
    // does in its constructor.
    static_cast<void>(
        TestResultParser::maybeCreateAttachment(dir.path() / "missing", id, "system-err.txt", "e"));
    ADD_FAILURE() << "wrote into a missing directory";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find((dir.path() / "missing").string()), std::string::npos)
        << error.what();
  }
}

// Parsers write attachments on worker threads, which a termination signal does not stop: the
// end waits for an attachment whose file is being opened, then removes it with the directory.
// The file is a FIFO here, whose opening waits until a reader comes, 300 ms after the signal.
TEST(MaybeCreateAttachmentTest, ASignalWaitsForTheAttachmentBeingOpenedThenRemovesIt) {
  TempDir dir;
  const fs::path waited = dir.path() / "waited";
  EXPECT_EXIT(
      {
        adapter::installTerminationSignals();
        const adapter::TemporaryPath attachments =
            adapter::TemporaryPath::createDirectory("ostrevane-attachments", dir.path());
        adapter::ProductionRandoms randoms;
        const data::DataEventId id = port::random(data::DataEventId::factory(), randoms);
        const fs::path file = attachments.path() / (id.toString() + "-system-out.txt");
        if (::mkfifo(file.c_str(), 0600) != 0) {
          std::_Exit(98);
        }
        std::atomic<pid_t> writer{0};
        std::thread([&] {
          writer = ::gettid();
          TestResultParser::maybeCreateAttachment(attachments.path(), id, "system-out.txt", "out");
        }).detach();
        // Until the writer waits in the opening of the file.
        const auto opening = [&writer] {
          std::ifstream in("/proc/self/task/" + std::to_string(writer.load()) + "/syscall");
          long call = -1;
          return writer.load() != 0 && (in >> call) && call == SYS_openat;
        };
        for (int i = 0; i < 10000 && !opening(); ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::kill(::getpid(), SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::ofstream(waited) << "1";
        // Kept open, so that the writer can write what it has.
        const int reader = ::open(file.c_str(), O_RDONLY);
        static_cast<void>(reader);
        std::this_thread::sleep_for(std::chrono::seconds(30));
        std::_Exit(99);
      },
      ::testing::ExitedWithCode(adapter::exitStatusForSignal(SIGTERM)), "");
  // The process was still there 300 ms after the signal; the attachment went with its directory.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"waited"});
}

}  // namespace
}  // namespace ostrevane::cli::collectors

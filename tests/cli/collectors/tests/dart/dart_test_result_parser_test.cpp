/*
 * Runs the Dart test result parser on reports held in memory, in fixtures or in a file, and checks
 * the events it returns, the attachment files it writes and the text it prints. A report is one
 * JSON message per line, and its times are relative: the greatest is placed at the anchor the
 * caller passes, and the others count back from it. Parse supplies what a parser call needs and
 * keeps the output; expectEvent compares one event with an Expected and reads the attachment back
 * from that Parse's directory. A report that fails to decode shows up as no events and one printed
 * line, so many tests check the output as well as the events.
 */
#include "cli/collectors/tests/dart/dart_test_result_parser.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "adapter/production_randoms.hpp"
#include "cli/collectors/tests/test_result_collector.hpp"
#include "cli/io/clock.hpp"
#include "cli/io/terminal.hpp"
#include "data/data_event_type.hpp"
#include "support/temp_dir.hpp"

namespace ostrevane::cli::collectors::dart {
namespace {

using data::DataEvent;
using data::DataEventStatus;
using data::attributes::AttributeEntry;

// The anchor a test gets unless it passes its own. A message at time t in a report whose greatest
// time is m is expected at kAnchor - m + t.
constexpr std::int64_t kAnchor = 1'700'000'000'000;

// One parser call with a real attachments directory and a terminal whose output is kept.
struct Parse {
  // The attachments directory handed to the parser. Each Parse has its own, so counting the files
  // in it counts those of this Parse alone.
  testing::TempDir dir;
  std::ostringstream out;
  std::ostringstream err;
  // Built from the two streams, so it must stay declared below them: members are initialised in
  // the order of their declaration.
  io::Terminal terminal{out, err};
  io::SystemClock clock;
  adapter::ProductionRandoms randoms;

  // Wraps the bytes as an in-memory input and passes them to runOn, the way in for tests that
  // bring an input of another kind.
  std::vector<DataEvent> run(std::string bytes, std::int64_t anchor = kAnchor) {
    MemoryReportInput input("report.json", std::move(bytes));
    return runOn(input, anchor);
  }
  std::vector<DataEvent> runOn(ReportInput& input, std::int64_t anchor = kAnchor) {
    // The context points at this object's own members, so what the parser prints ends up in out
    // and err, and what it writes in dir.
    const ParseContext context{clock, randoms, dir.path(), &terminal};
    return DartTestResultParser::instance().parseTestResults(context, input, anchor);
  }
  std::vector<std::filesystem::path> attachmentFiles() const {
    std::vector<std::filesystem::path> files;
    // The order of a directory iteration is unspecified and subfolders are not entered, so callers
    // use the result for its size or emptiness only.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      files.push_back(entry.path());
    }
    return files;
  }
};

// What one test-case event must hold; `attachment` is the content of "messages.txt".
struct Expected {
  DataEventStatus status;
  // The start of the test as an absolute time, already moved to the anchor.
  std::int64_t timestamp;
  // End minus start, in the report's own unit. It is 0 for a test that never ends, and negative
  // when the end is stamped before the start.
  std::int64_t duration;
  std::string name;
  // The group labels from the outermost to the innermost, joined by " > ", or the suite's name
  // when there is no label to show.
  std::string className;
  std::string suite;
  // The messages joined by line feeds, with their outer blanks kept. Without a value the event
  // must have no "test.message" attribute at all.
  std::optional<std::string> message = std::nullopt;
  // The same text trimmed at both ends. Without a value the event must have an empty list of
  // attachments.
  std::optional<std::string> attachment = std::nullopt;
};

void expectEvent(const DataEvent& event, const Expected& expected,
                 const std::filesystem::path& attachmentsDir) {
  SCOPED_TRACE(expected.name);
  EXPECT_EQ(event.type(), data::DataEventType::testResult());
  EXPECT_EQ(event.status(), expected.status);
  EXPECT_EQ(event.timestamp(), expected.timestamp);
  // The list is compared whole and in order, so an attribute too many, one missing or two swapped
  // all fail the check.
  std::vector<AttributeEntry> attributes{
      {"event.duration", std::to_string(expected.duration)},
      {"test.category", "test-case"},
      {"test.name", expected.name},
      {"test.class", expected.className},
      {"test.suite", expected.suite},
  };
  if (expected.message) {
    // Must come last, since the comparison below depends on the order.
    attributes.push_back({"test.message", *expected.message});
  }
  EXPECT_EQ(std::vector<AttributeEntry>(event.attributes().begin(), event.attributes().end()),
            attributes);
  // The list must be present even when it is empty. An ASSERT in this helper leaves only the
  // helper: the calling test goes on with its next event.
  ASSERT_TRUE(event.attachments().has_value());
  if (!expected.attachment) {
    EXPECT_TRUE(event.attachments()->empty());
    return;
  }
  ASSERT_EQ(event.attachments()->size(), 1U);
  const data::DataEventAttachment& attachment = event.attachments()->front();
  // The file name begins with the event's id, which differs from run to run, so the expected path
  // is built from the event itself.
  const std::filesystem::path file =
      std::filesystem::absolute(attachmentsDir / (event.id().toString() + "-messages.txt"));
  EXPECT_EQ(attachment.name, "messages.txt");
  EXPECT_EQ(attachment.path, file.string());
  EXPECT_EQ(attachment.contentType, "text/plain");
  EXPECT_EQ(testing::readFile(file), *expected.attachment);
}

TEST(DartTestResultParserTest, IsTheSharedParserOfCollectorDart) {
  EXPECT_EQ(DartTestResultParser::instance().collectorId().toString(), "dart");
  // Compares addresses: both calls must return the very same object, not two equal ones.
  EXPECT_EQ(&DartTestResultParser::instance(), &DartTestResultParser::instance());
  // Its times count back from the file's last write, so the frame hands it that time.
  EXPECT_EQ(DartTestResultParser::instance().reportTime(), ReportTime::lastModified);
}

TEST(DartTestResultParserTest, TheWholeProtocolGivesOneEventPerStartedTest) {
  Parse parse;
  const std::vector<DataEvent> events =
      parse.run(testing::readFile(testing::fixture("dart/full-protocol.jsonl")));
  // A report that cannot be decoded prints a failure line, so empty output shows that each line of
  // the fixture was accepted.
  EXPECT_EQ(parse.out.str(), "");

  // The "done" message holds the greatest time, 200: it is placed at the anchor.
  const std::int64_t base = kAnchor - 200;
  const std::string failure =
      "Expected: <0>\n  Actual: <1>\n\npackage:matcher  expect\ntest/calc_test.dart 20:7  "
      "main.<fn>.<fn>\n";
  const std::vector<Expected> expected{
      // The runner's hidden loading tests are reported like any other.
      {DataEventStatus::successful, base + 6, 89, "loading test/calc_test.dart", "calc_test.dart",
       "calc_test.dart"},
      {DataEventStatus::successful, base + 8, 142, "loading C:\\work\\app\\test\\io_test.dart",
       "io_test.dart", "io_test.dart"},
      // Groups "", "Calc", "Calc add": the root's empty name is dropped, "Calc" is taken out
      // of "Calc add", and the innermost group's whole name out of the test's name.
      {DataEventStatus::successful, base + 98, 22, "adds two numbers", "Calc > add",
       "calc_test.dart", "adding 1 and 2", "adding 1 and 2"},
      {DataEventStatus::skipped, base + 121, 2, "overflows", "Calc > add", "calc_test.dart",
       "Skip: not on this platform", "Skip: not on this platform"},
      // The error's text, a line feed and the stack trace; the attachment is trimmed.
      {DataEventStatus::failed, base + 124, 17, "divides by zero", "Calc", "calc_test.dart",
       failure, failure.substr(0, failure.size() - 1)},
      // Started twice: the place of the first start, the name and time of the second.
      {DataEventStatus::successful, base + 160, 10, "reads a file again", "io_test.dart",
       "io_test.dart"},
      // Never ends.
      {DataEventStatus::cancelled, base + 155, 0, "writes a file", "io_test.dart", "io_test.dart"},
  };
  // Must stop the test on a difference, because the loop indexes both lists with the same i.
  ASSERT_EQ(events.size(), expected.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    expectEvent(events[i], expected[i], parse.dir.path());
  }
  // Three of the expected events carry messages: the printed text, the skip reason and the error.
  // The other four must leave no file behind.
  EXPECT_EQ(parse.attachmentFiles().size(), 3U);
}

TEST(DartTestResultParserTest, TheWorkedExample) {
  Parse parse;
  const std::vector<DataEvent> events =
      parse.run(testing::readFile(testing::fixture("dart/worked-example.jsonl")));
  ASSERT_EQ(events.size(), 1U);
  // The printed text keeps its blanks in the message, " hello ", while the attachment holds
  // "hello". The test starts 100 before the report's greatest time, hence kAnchor - 100.
  expectEvent(events[0],
              {DataEventStatus::successful, kAnchor - 100, 50, "adds two numbers", "Calc > add",
               "calc_test.dart", " hello ", "hello"},
              parse.dir.path());
}

TEST(DartTestResultParserTest, AFileThatFailsToDecodeGivesOneLineAndNothingElse) {
  // A complete test with a printed message comes before the bad line, so a parser that wrote
  // while reading would leave its attachment behind.
  const std::string test =
      R"({"type": "testStart", "time": 1, "test": {"id": 1, "name": "t", "suiteID": 0, "groupIDs": []}})"
      "\n"
      R"({"type": "print", "time": 2, "testID": 1, "messageType": "print", "message": "out"})"
      "\n"
      R"({"type": "testDone", "time": 3, "testID": 1, "result": "success", "skipped": false, "hidden": false})"
      "\n";
  // The decoder lists the types it knows in alphabetical order and ends with the value it found. A
  // number is quoted as its text, so type 7 ends the line with "7".
  const std::string labels =
      "Expected one of [allSuites, debug, done, error, group, print, start, suite, testDone, "
      "testStart] for key 'type' but found ";
  struct Case {
    std::string name;
    std::string bytes;
    std::string line;
  };
  // The byte-order mark stands before the good lines; in the other cases the bad line comes after
  // them. A line feed at the very end of a report starts no further line, so only an empty line in
  // the middle, or one made of blanks, counts as blank.
  const std::vector<Case> cases{
      {"a blank middle line", test + "\n" + R"({"type": "done", "time": 4})",
       "Failure(reason=ostrevane.util.JsonEncodingException: End of input at path $)"},
      {"a line of blanks", test + "  \r\n",
       "Failure(reason=ostrevane.util.JsonEncodingException: End of input at path $)"},
      {"a null line", test + "null\n", "Failure(reason=ostrevane.util.JsonNullValueException)"},
      {"a byte-order mark", "\xEF\xBB\xBF" + test,
       "Failure(reason=ostrevane.util.JsonEncodingException: Malformed JSON (a byte-order mark "
       "is not allowed at byte 0) at path $)"},
      {"an array line", test + "[]\n",
       "Failure(reason=ostrevane.util.JsonDataException: Expected BEGIN_OBJECT but was "
       "BEGIN_ARRAY at path $)"},
      {"an unknown type", test + R"({"type": "testFinished", "time": 4})",
       "Failure(reason=ostrevane.util.JsonDataException: " + labels + "testFinished)"},
      {"a number as type", test + R"({"type": 7, "time": 4})",
       "Failure(reason=ostrevane.util.JsonDataException: " + labels + "7)"},
      {"a missing member", test + R"({"type": "done"})",
       "Failure(reason=ostrevane.util.JsonDataException: The following properties were null: "
       "time (at path $))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new Parse for each case: output or files kept from the case before would spoil the checks
    // for exact text and an empty directory.
    Parse parse;
    // One bad line discards the whole report, including the complete test read before it.
    EXPECT_TRUE(parse.run(c.bytes).empty());
    EXPECT_EQ(parse.out.str(), c.line + "\n");
    EXPECT_EQ(parse.err.str(), "");
    EXPECT_TRUE(parse.attachmentFiles().empty());
  }
}

TEST(DartTestResultParserTest, AReadErrorIsReportedLikeABadLine) {
  // An input whose first read already throws, so the parser gets no bytes at all.
  struct Failing final : ReportInput {
    std::string m_name = "report.json";
    std::size_t read(char*, std::size_t) override { throw std::runtime_error("disk gone"); }
    const std::string& name() const override { return m_name; }
  } input;
  Parse parse;
  EXPECT_TRUE(parse.runOn(input).empty());
  // The thrown type is std::runtime_error, but the line names std::exception, followed by the text
  // of what().
  EXPECT_EQ(parse.out.str(), "Failure(reason=std::exception: disk gone)\n");
}

// The failure line quotes the report: a name or text with a line break or an escape sequence
// stays one line and drives no terminal, its control characters shown as %XX, whether the
// decoder names them or a read error does.
TEST(DartTestResultParserTest, TheFailureLineEscapesTheReportsControlCharacters) {
  Parse parse;
  EXPECT_TRUE(parse
                  .run(R"({"a\nb\u001b[31mRED":})"
                       "\n")
                  .empty());
  EXPECT_EQ(parse.out.str(),
            "Failure(reason=ostrevane.util.JsonEncodingException: Malformed JSON (syntax error at "
            "byte 21) at path $.a%0Ab%1B[31mRED)\n");

  struct Failing final : ReportInput {
    std::string m_name = "report\n.json";
    std::size_t read(char*, std::size_t) override {
      // Here the control characters are raw bytes in the exception's text, one from the input's
      // name and one from the message, so they reach the failure line without passing through the
      // JSON decoder.
      throw std::runtime_error("Cannot read report " + m_name + ": \x1b[2Jgone");
    }
    const std::string& name() const override { return m_name; }
  } input;
  Parse failing;
  EXPECT_TRUE(failing.runOn(input).empty());
  EXPECT_EQ(failing.out.str(),
            "Failure(reason=std::exception: Cannot read report report%0A.json: %1B[2Jgone)\n");
}

// The report is read no further than it held when it was opened: what its writer adds after
// (here a line that is no reporter message) is left out.
TEST(DartTestResultParserTest, AReportGrownAfterItWasOpenedGivesWhatItHeldThen) {
  Parse parse;
  const std::filesystem::path file = parse.dir.write(
      "report.json", testing::readFile(testing::fixture("dart/worked-example.jsonl")));
  // The input must be created before the append below, because its creation fixes how much of the
  // file belongs to the report.
  FileReportInput input(file, "report.json", true, DartTestResultParser::instance().readBound());
  // The temporary stream is closed at the end of this statement, so the added line is in the file
  // before the parser reads. Were it read, it would fail the whole report and give no event.
  std::ofstream(file, std::ios::binary | std::ios::app) << "not a message\n";
  EXPECT_EQ(parse.runOn(input).size(), 1U);
  EXPECT_EQ(parse.out.str(), "");
}

TEST(DartTestResultParserTest, ANullGroupIdIsSkipped) {
  Parse parse;
  const std::vector<DataEvent> events = parse.run(
      R"({"type": "group", "time": 0, "group": {"id": 1, "name": "A", "suiteID": 0, "testCount": 1}})"
      "\n"
      R"({"type": "testStart", "time": 0, "test": {"id": 2, "name": "A b", "suiteID": 0, "groupIDs": [null, 1, null]}})");
  EXPECT_EQ(parse.out.str(), "");
  ASSERT_EQ(events.size(), 1U);
  // The last id is null, yet group 1 still counts as the innermost: "A b" loses "A" and is trimmed
  // to "b". The only time is 0, also the greatest, so the event sits exactly at the anchor;
  // without a test end it is cancelled with duration 0.
  expectEvent(events[0], {DataEventStatus::cancelled, kAnchor, 0, "b", "A", ""}, parse.dir.path());
}

TEST(DartTestResultParserTest, NamesClassesAndSuites) {
  struct Case {
    std::string name;
    std::string lines;  // groups and suites; the test is appended
    // The inside of a JSON array, from the outermost group to the innermost. The last id decides
    // which group's name is taken out of the test's name.
    std::string groupIDs;
    std::string testName;
    std::string expectedName;
    std::string expectedClass;
    std::string expectedSuite;
  };
  // Left open on purpose: a case adds a path member or nothing, then the closing braces.
  const std::string suite = R"({"type": "suite", "time": 0, "suite": {"id": 0, "platform": "vm")";
  const auto group = [](int id, const std::string& name, std::optional<int> parent) {
    std::string line = R"({"type": "group", "time": 0, "group": {"id": )" + std::to_string(id) +
                       R"(, "suiteID": 0, "testCount": 1, "name": ")" + name + "\"";
    if (parent) {
      line += R"(, "parentID": )" + std::to_string(*parent);
    }
    return line + "}}\n";
  };
  const std::string unnamed =
      R"({"type": "group", "time": 0, "group": {"id": 1, "suiteID": 0, "testCount": 1}})"
      "\n";
  // A group's label is its name less the first occurrence of its parent's name, then trimmed: "B A
  // C" under "A" gives "B  C", with both inner spaces kept. The test's name loses its innermost
  // group's whole name in the same way: "A A x" in "A A" gives "x", and "G G" in "G" gives "G". A
  // test named exactly like its group ends up with an empty name. U+00A0 counts as a blank, so a
  // label made of it is dropped.
  const std::vector<Case> cases{
      {"no groups: the suite names the class",
       suite + R"(, "path": "a_test.dart"}})"
               "\n",
       "", "  t  ", "t", "a_test.dart", "a_test.dart"},
      {"Windows path",
       suite + R"(, "path": "C:\\work\\test\\a_test.dart"}})"
               "\n",
       "", "t", "t", "a_test.dart", "a_test.dart"},
      {"a path ending in a slash",
       suite + R"(, "path": "test/"}})"
               "\n",
       "", "t", "t", "", ""},
      {"no path", suite + "}}\n", "", "t", "t", "", ""},
      {"no suite message", "", "", "t", "t", "", ""},
      {"only the first occurrence of the parent's name is removed",
       group(1, "A", std::nullopt) + group(2, "A A", 1), "1, 2", "A A x", "x", "A > A", ""},
      {"a name without its parent's keeps it whole", group(1, "A", std::nullopt) + group(2, "B", 1),
       "1, 2", "x", "x", "A > B", ""},
      {"the parent's name may stand anywhere", group(1, "A", std::nullopt) + group(2, "B A C", 1),
       "1, 2", "B A C t", "t", "A > B  C", ""},
      {"a test named like its innermost group", group(1, "G", std::nullopt), "1", "G", "", "G", ""},
      {"the innermost group's name only once", group(1, "G", std::nullopt), "1", "G G", "G", "G",
       ""},
      {"ids without a group message are left out", group(1, "G", std::nullopt), "1, 9", "G t", "t",
       "G", ""},
      {"a group without a name gives no label", unnamed + group(2, "H", 1), "1, 2", "H t", "t", "H",
       ""},
      {"an unnamed innermost group removes nothing", group(2, "H", std::nullopt) + unnamed, "2, 1",
       "H t", "H t", "H", ""},
      {"blank labels fall back to the suite",
       suite +
           R"(, "path": "s.dart"}})"
           "\n" +
           group(1, " ", std::nullopt) + group(2, R"( \u00a0)", 1),
       "1, 2", "t", "t", "s.dart", "s.dart"},
      {"labels are trimmed", group(1, " A ", std::nullopt) + group(2, " A  B ", 1), "1, 2", "t",
       "t", "A > B", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parse parse;
    // The test comes after its groups and suite and has no end message, so in each case the event
    // is cancelled at the anchor and only the three names differ.
    const std::vector<DataEvent> events =
        parse.run(c.lines + R"({"type": "testStart", "time": 0, "test": {"id": 100, "name": ")" +
                  c.testName + R"(", "suiteID": 0, "groupIDs": [)" + c.groupIDs + "]}}");
    EXPECT_EQ(parse.out.str(), "");
    ASSERT_EQ(events.size(), 1U);
    expectEvent(
        events[0],
        {DataEventStatus::cancelled, kAnchor, 0, c.expectedName, c.expectedClass, c.expectedSuite},
        parse.dir.path());
  }
}

TEST(DartTestResultParserTest, StatusFollowsTheLastTestEnd) {
  struct Case {
    std::string ends;
    DataEventStatus status;
  };
  // The skipped flag is passed as text because it goes into the JSON as a bare true or false.
  const auto end = [](const char* result, const char* skipped) {
    return std::string(R"({"type": "testDone", "time": 5, "testID": 1, "result": ")") + result +
           R"(", "skipped": )" + skipped +
           R"(, "hidden": false})"
           "\n";
  };
  // No end means cancelled. "failure" and "error" both mean failed, but the skipped flag outranks
  // the result, whatever it says. With two ends the later one decides.
  const std::vector<Case> cases{
      {"", DataEventStatus::cancelled},
      {end("success", "false"), DataEventStatus::successful},
      {end("failure", "false"), DataEventStatus::failed},
      {end("error", "false"), DataEventStatus::failed},
      {end("success", "true"), DataEventStatus::skipped},
      {end("error", "true"), DataEventStatus::skipped},
      {end("success", "false") + end("failure", "false"), DataEventStatus::failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ends);
    Parse parse;
    const std::vector<DataEvent> events = parse.run(
        R"({"type": "testStart", "time": 1, "test": {"id": 1, "name": "t", "suiteID": 0, "groupIDs": []}})"
        "\n" +
        c.ends);
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].status(), c.status);
  }
}

TEST(DartTestResultParserTest, TimesAreAnchoredAtTheLatestMessageOfAnyKind) {
  Parse parse;
  // The test ends before it starts; the greatest time belongs to a debug message; CR LF and
  // CR line ends.
  const std::vector<DataEvent> events = parse.run(
      R"({"type": "testStart", "time": 100, "test": {"id": 1, "name": "t", "suiteID": 0, "groupIDs": []}})"
      "\r\n"
      R"({"type": "testDone", "time": 40, "testID": 1, "result": "success", "skipped": false, "hidden": false})"
      "\r"
      R"({"type": "debug", "time": 500, "suiteID": 0})"
      "\r\n",
      0);
  ASSERT_EQ(events.size(), 1U);
  // The greatest time, 500, is placed at anchor 0, so the start at 100 lands at 100 - 500 = -400.
  EXPECT_EQ(events[0].timestamp(), -400);
  // 40 - 100: an end before the start gives a negative duration, which is neither cut to 0 nor
  // turned positive.
  EXPECT_EQ(*events[0].attributes().find("event.duration"), "-60");

  // Times far apart wrap as two's complement instead of overflowing.
  Parse far;
  const std::vector<DataEvent> wrapped = far.run(
      R"({"type": "testStart", "time": -9223372036854775808, "test": {"id": 1, "name": "t", "suiteID": 0, "groupIDs": []}})"
      "\n"
      R"({"type": "testDone", "time": 9223372036854775807, "testID": 1, "result": "success", "skipped": false, "hidden": false})",
      0);
  ASSERT_EQ(wrapped.size(), 1U);
  // The largest value less the smallest is 2^64 - 1, which wraps to -1 in 64 bits.
  EXPECT_EQ(*wrapped[0].attributes().find("event.duration"), "-1");
  // Anchor 0 less the greatest time 2^63 - 1, plus the start -2^63, is -2^64 + 1, which wraps to
  // 1.
  EXPECT_EQ(wrapped[0].timestamp(), 1);
}

TEST(DartTestResultParserTest, MessagesBelongToTheirTestWhereverTheyStand) {
  Parse parse;
  const std::vector<DataEvent> events = parse.run(
      R"({"type": "print", "time": 0, "testID": 1, "messageType": "print", "message": " x "})"
      "\n"
      R"({"type": "testStart", "time": 1, "test": {"id": 1, "name": "t", "suiteID": 0, "groupIDs": []}})"
      "\n"
      R"({"type": "testDone", "time": 2, "testID": 1, "result": "error", "skipped": false, "hidden": false})"
      "\n"
      R"({"type": "error", "time": 3, "testID": 1, "error": "E", "stackTrace": "S", "isFailure": false})"
      "\n"
      // A test without a start gives nothing, and its messages no file.
      R"({"type": "print", "time": 4, "testID": 2, "messageType": "print", "message": "orphan"})"
      "\n"
      R"({"type": "testDone", "time": 5, "testID": 2, "result": "success", "skipped": false, "hidden": false})"
      "\n"
      // Blank messages give no message and no file.
      R"({"type": "testStart", "time": 6, "test": {"id": 3, "name": "u", "suiteID": 0, "groupIDs": []}})"
      "\n"
      R"({"type": "print", "time": 7, "testID": 3, "messageType": "print", "message": " \n"})"
      "\n"
      R"({"type": "print", "time": 8, "testID": 3, "messageType": "print", "message": "\u00a0"})"
      "\n",
      8);
  // Tests 1 and 3. Test 2 has a message and an end but no start, so it gives no event.
  ASSERT_EQ(events.size(), 2U);
  // The text printed before the start and the error reported after the end both belong to test 1,
  // joined in the order of their lines. Trimming removes the blank before "x" but keeps the one
  // after it, which is inside the text. Anchor and greatest time are both 8, so the timestamps
  // equal the report's own times.
  expectEvent(events[0], {DataEventStatus::failed, 1, 1, "t", "", "", " x \nE\nS", "x \nE\nS"},
              parse.dir.path());
  expectEvent(events[1], {DataEventStatus::cancelled, 6, 0, "u", "", ""}, parse.dir.path());
  // Only test 1 leaves a file; the orphan's text and the blank messages of test 3 leave none.
  EXPECT_EQ(parse.attachmentFiles().size(), 1U);
}

TEST(DartTestResultParserTest, EmptyAndInvalidUtf8Files) {
  Parse empty;
  // An empty report has no lines at all, which differs from one with a blank line: it gives no
  // events and prints no failure.
  EXPECT_TRUE(empty.run("").empty());
  EXPECT_EQ(empty.out.str(), "");

  // Bytes that are not UTF-8 are read as U+FFFD.
  Parse bad;
  // The literal is split after \xFF because a hexadecimal escape takes in as many hex digits as
  // follow, and "b" is one. The expected text below is split for the same reason.
  const std::vector<DataEvent> events = bad.run(
      "{\"type\": \"testStart\", \"time\": 0, \"test\": {\"id\": 1, \"name\": \"a\xFF"
      "b\", \"suiteID\": 0, \"groupIDs\": []}}");
  ASSERT_EQ(events.size(), 1U);
  EXPECT_EQ(*events[0].attributes().find("test.name"),
            "a\xEF\xBF\xBD"
            "b");
}

TEST(DartTestResultParserTest, AnAttachmentThatCannotBeWrittenIsThrown) {
  Parse parse;
  // Only named, never created, so a file cannot be written inside it.
  std::filesystem::path missing = parse.dir.path() / "missing";
  // The printed message matters: a test without messages has no attachment to write, and the
  // missing directory would go unnoticed.
  MemoryReportInput input(
      "report.json",
      R"({"type": "testStart", "time": 1, "test": {"id": 1, "name": "t", "suiteID": 0, "groupIDs": []}})"
      "\n"
      R"({"type": "print", "time": 2, "testID": 1, "messageType": "print", "message": "out"})");
  // Built by hand because runOn hands over the directory that exists.
  const ParseContext context{parse.clock, parse.randoms, missing, &parse.terminal};
  // Unlike a read or decoding error, a failed write is not turned into a failure line with an
  // empty result: it reaches the caller as an exception, and nothing is printed.
  EXPECT_THROW(DartTestResultParser::instance().parseTestResults(context, input, kAnchor),
               std::runtime_error);
  EXPECT_EQ(parse.out.str(), "");
}

}  // namespace
}  // namespace ostrevane::cli::collectors::dart

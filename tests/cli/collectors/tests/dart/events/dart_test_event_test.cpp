/*
 * Decodes single lines of the Dart runner's JSON report into a variant of record types and checks
 * the fields or the exact error text. read() takes a line through the shared codec, and readAs()
 * also checks which record the variant holds and moves it out. Decoding is expected to go in two
 * steps: the first "type" at the top level picks the record, wherever it stands in the object, and
 * that record's members are then read and the required ones checked together. Unknown members are
 * skipped, while optional ones that do not occur stay absent.
 */
#include "cli/collectors/tests/dart/events/dart_test_event.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "util/json_codec.hpp"
#include "util/json_exception.hpp"

namespace ostrevane::cli::collectors::dart {
namespace {

// The codec gives an empty optional for a JSON null. That becomes a std::logic_error here, which
// the handlers for JsonException do not catch, so a null cannot pass for an expected decoding
// failure.
DartTestEvent read(std::string_view line) {
  std::optional<DartTestEvent> event =
      util::OstrevaneCliJson.adapterFor<DartTestEvent>().fromJson(line);
  if (!event) {
    throw std::logic_error("no record");
  }
  return std::move(*event);
}

// The two checks do not stop the test, but std::get throws if the variant holds another record, so
// a wrong one cannot be returned. kindOf() has to agree with the record's own constant, which ties
// the variant's content to the event kind.
template <class R>
R readAs(std::string_view line) {
  DartTestEvent event = read(line);
  EXPECT_TRUE(std::holds_alternative<R>(event)) << line;
  EXPECT_EQ(kindOf(event), R::kKind);
  return std::get<R>(std::move(event));
}

TEST(DartTestEventTest, TheFirstTopLevelTypeChoosesTheRecord) {
  // "type" is the last member here, so the choice of record cannot depend on it coming first, and
  // the members before it must still be read.
  const auto last =
      readAs<StartEvent>(R"({"time": 1, "pid": 2, "protocolVersion": "0.1.1", "type": "start"})");
  EXPECT_EQ(last.time, 1);
  EXPECT_EQ(last.pid, 2);
  EXPECT_EQ(last.protocolVersion, "0.1.1");
  EXPECT_FALSE(last.runnerVersion.has_value());

  // The second "type" is read as text and ignored.
  const auto twice = readAs<StartEvent>(
      R"({"type": "start", "time": 1, "protocolVersion": "0.1.1", "runnerVersion": "1.25.0",)"
      R"( "pid": 2, "type": "done"})");
  // An absent optional compares unequal to a plain value, so this one check covers both presence
  // and content.
  EXPECT_EQ(twice.runnerVersion, "1.25.0");

  // A "type" inside a nested value is never seen; inside the suite it is an unknown member.
  const auto nested = readAs<SuiteEvent>(
      R"({"suite": {"type": "done", "id": 3, "platform": "vm"}, "extra": {"type": "start"},)"
      R"( "time": 4, "type": "suite"})");
  // The "done" inside the suite and the "start" inside the unknown member both come before the
  // real label, yet neither may choose the record.
  EXPECT_EQ(nested.suite.id, 3);
  EXPECT_EQ(nested.suite.platform, "vm");
  EXPECT_FALSE(nested.suite.path.has_value());

  // Null is a valid document without a record, not an error of the codec. Callers have to test the
  // optional before they use it.
  EXPECT_FALSE(util::OstrevaneCliJson.adapterFor<DartTestEvent>().fromJson("null").has_value());
}

TEST(DartTestEventTest, RunLevelRecordsKeepEveryMemberAndLeaveOptionalOnesAbsent) {
  // The null after the first count does not erase it: 2 stays and the required member counts as
  // present. For a nested object, a list or the test result, a later null does erase the value, as
  // the failure cases show.
  const auto all = readAs<AllSuitesEvent>(R"({"type": "allSuites", "time": 0, "count": 2,)"
                                          R"( "count": null})");
  EXPECT_EQ(all.count, 2);

  // The unknown member nests arrays and objects, all of which must be skipped whole for the record
  // to be complete.
  const auto debug = readAs<DebugEvent>(
      R"({"type": "debug", "time": 5, "suiteID": 1, "observatory": "http://127.0.0.1:1/",)"
      R"( "unknown": {"a": [1, {"b": [null, true]}], "c": {}}})");
  EXPECT_EQ(debug.suiteID, 1);
  EXPECT_EQ(debug.observatory, "http://127.0.0.1:1/");
  EXPECT_FALSE(debug.remoteDebugger.has_value());

  const auto done = readAs<DoneEvent>(R"({"type": "done", "time": 4294967296})");
  // 4294967296 is 2^32, one more than 32 unsigned bits can hold, so a narrower time would come out
  // as 0.
  EXPECT_EQ(done.time, 4294967296);
  EXPECT_FALSE(done.success.has_value());
  // A present false must stay distinct from an absent value, which the check before this one
  // covers.
  EXPECT_EQ(readAs<DoneEvent>(R"({"type": "done", "time": 1, "success": false})").success, false);

  const auto suite = readAs<SuiteEvent>(
      R"({"type": "suite", "time": 2, "suite": {"id": 0, "platform": "vm", "path": "a.dart"}})");
  EXPECT_EQ(suite.suite.path, "a.dart");
}

TEST(DartTestEventTest, TestLevelRecords) {
  const auto group = readAs<GroupEvent>(
      R"({"type": "group", "time": 3, "group": {"id": 2, "suiteID": 0, "testCount": 1,)"
      R"( "type": "print"}})");
  EXPECT_EQ(group.group.id, 2);
  EXPECT_EQ(group.group.suiteID, 0);
  EXPECT_EQ(group.group.testCount, 1);
  // Tests presence and not values: a parent id or line of 0 would still count as present and fail
  // this.
  EXPECT_FALSE(group.group.name || group.group.parentID || group.group.line || group.group.column ||
               group.group.url);

  // Gives every optional member a value, so that one stored in the wrong field or not read at all
  // shows up.
  const auto full = readAs<GroupEvent>(
      R"({"type": "group", "time": 3, "group": {"id": 2, "name": "g", "suiteID": 0,)"
      R"( "parentID": 1, "testCount": 1, "line": 7, "column": 3, "url": "file:///a.dart"}})");
  EXPECT_EQ(full.group.name, "g");
  EXPECT_EQ(full.group.parentID, 1);
  EXPECT_EQ(full.group.line, 7);
  EXPECT_EQ(full.group.column, 3);
  EXPECT_EQ(full.group.url, "file:///a.dart");

  const auto start = readAs<TestStartEvent>(
      R"({"type": "testStart", "time": 10, "test": {"id": 4, "name": "t", "suiteID": 0,)"
      R"( "groupIDs": [], "root_line": 9, "root_url": "file:///b.dart", "type": "x"}})");
  EXPECT_EQ(start.test.id, 4);
  EXPECT_EQ(start.test.name, "t");
  EXPECT_TRUE(start.test.groupIDs.empty());
  // The "root_" members are separate from line, column and url. A value in one must not show up in
  // the other, which the check on the absent ones confirms.
  EXPECT_EQ(start.test.root_line, 9);
  EXPECT_EQ(start.test.root_url, "file:///b.dart");
  EXPECT_FALSE(start.test.line || start.test.column || start.test.url || start.test.root_column);

  // A null element of groupIDs is left out; the others keep their order.
  const auto holes = readAs<TestStartEvent>(
      R"({"type": "testStart", "time": 10, "test": {"id": 4, "name": "t", "suiteID": 0,)"
      R"( "groupIDs": [3, null, 1]}})");
  EXPECT_EQ(holes.test.groupIDs, (std::vector<std::int32_t>{3, 1}));

  const auto print =
      readAs<MessageEvent>(R"({"type": "print", "time": 11, "testID": 3, "messageType": "print",)"
                           R"( "message": " two\nlines "})");
  EXPECT_EQ(print.getTestID(), 3);
  // The text is kept exactly, with its outer blanks and the line feed; trimming is left to the
  // code that writes attachments.
  EXPECT_EQ(print.message(), " two\nlines ");
  EXPECT_EQ(print.messageType(), "print");
  EXPECT_EQ(print.getTime(), 11);

  const auto error = readAs<ErrorEvent>(
      R"({"type": "error", "time": 12, "testID": 3, "error": "E\n", "stackTrace": "S",)"
      R"( "isFailure": true})");
  // Error text, a line feed and the stack trace. The error already ends in a line feed, so two of
  // them stand before "S".
  EXPECT_EQ(error.message(), "E\n\nS");
  EXPECT_TRUE(error.isFailure());
  const auto noTrace = readAs<ErrorEvent>(
      R"({"type": "error", "time": 12, "testID": 3, "error": "E", "stackTrace": "",)"
      R"( "isFailure": false})");
  // The joining line feed is added even when the stack trace is empty.
  EXPECT_EQ(noTrace.message(), "E\n");
  // Reads the id through the shared base, which lets prints and errors be handled alike.
  const TestMessage& asMessage = noTrace;
  EXPECT_EQ(asMessage.getTestID(), 3);

  const auto end = readAs<TestDoneEvent>(
      R"({"type": "testDone", "time": 13, "testID": 4, "testID": null, "result": "error",)"
      R"( "hidden": true, "skipped": false})");
  // As with the count above, the null that follows does not replace the id already read.
  EXPECT_EQ(end.testID, 4);
  EXPECT_EQ(end.result, DartTestResult::error);
  EXPECT_TRUE(end.hidden);
  EXPECT_FALSE(end.skipped);
}

TEST(DartTestEventTest, FailuresCarryTheExactMessage) {
  struct Case {
    const char* line;
    const char* message;
  };
  // The rejected label is added to this text as it was written, including a number or a trailing
  // blank.
  const std::string labels =
      "Expected one of [allSuites, debug, done, error, group, print, start, suite, testDone, "
      "testStart] for key 'type' but found ";
  // Absent required members are named together, in declaration order, with the path of the object
  // that lacks them. The number cases sit just past the limits: 2147483648 is 2^31, one above the
  // largest 32-bit value, -2147483649 is one below the smallest, and 9223372036854775808 is 2^63.
  // A duplicate null is harmless for numbers but makes an object, a list or the result count as
  // absent.
  const std::vector<std::pair<std::string, std::string>> cases = {
      // The label.
      {R"({"time": 1, "type": "Start"})", labels + "Start"},
      {R"({"type": 7})", labels + "7"},
      {R"({"type": "start ", "time": 1})", labels + "start "},
      {R"({"type": null})", "Expected a string but was NULL at path $.type"},
      {R"({"type": {"type": "start"}})", "Expected a string but was BEGIN_OBJECT at path $.type"},
      {R"({"type": ["start"]})", "Expected a string but was BEGIN_ARRAY at path $.type"},
      {R"({})", "Missing label for type"},
      {R"({"group": {"type": "group"}, "list": [{"type": "done"}]})", "Missing label for type"},
      {R"([{"type": "done"}])", "Expected BEGIN_OBJECT but was BEGIN_ARRAY at path $"},
      {R"("done")", "Expected BEGIN_OBJECT but was STRING at path $"},
      // A later "type" is still read as text.
      {R"({"type": "done", "time": 1, "type": true})",
       "Expected a string but was BOOLEAN at path $.type"},
      // Required members, all at once, in declaration order.
      {R"({"type": "start", "time": 1})",
       "The following properties were null: protocolVersion, pid (at path $)"},
      {R"({"type": "suite", "time": 1, "suite": null})",
       "The following properties were null: suite (at path $)"},
      {R"({"type": "suite", "time": 1})", "The following properties were null: suite (at path $)"},
      {R"({"type": "suite", "time": 1, "suite": {"id": 0, "platform": "vm"}, "suite": null})",
       "The following properties were null: suite (at path $)"},
      {R"({"type": "suite", "time": 1, "suite": {"id": 0}})",
       "The following properties were null: platform (at path $.suite)"},
      {R"({"type": "done", "time": null})", "The following properties were null: time (at path $)"},
      {R"({"type": "debug", "time": 1})",
       "The following properties were null: suiteID (at path $)"},
      {R"({"type": "allSuites"})", "The following properties were null: time, count (at path $)"},
      {R"({"type": "group", "time": 1, "group": null})",
       "The following properties were null: group (at path $)"},
      {R"({"type": "group", "time": 1, "group": {"suiteID": 0}})",
       "The following properties were null: id, testCount (at path $.group)"},
      {R"({"type": "testStart", "time": 1, "test": {"id": 1, "suiteID": 0}})",
       "The following properties were null: name, groupIDs (at path $.test)"},
      {R"({"type": "testStart", "time": 1, "test": {"id": 1, "name": "t", "suiteID": 0,)"
       R"( "groupIDs": [1], "groupIDs": null}})",
       "The following properties were null: groupIDs (at path $.test)"},
      {R"({"type": "print", "time": 1, "testID": 1, "message": "m"})",
       "The following properties were null: messageType (at path $)"},
      {R"({"type": "print"})",
       "The following properties were null: time, testID, messageType, message (at path $)"},
      {R"({"type": "error", "time": 1, "testID": 1, "error": "E", "stackTrace": "S"})",
       "The following properties were null: isFailure (at path $)"},
      {R"({"type": "error"})",
       "The following properties were null: time, testID, error, stackTrace, isFailure (at path "
       "$)"},
      {R"({"type": "testDone", "time": 1, "testID": 1, "result": "success"})",
       "The following properties were null: hidden, skipped (at path $)"},
      {R"({"type": "testDone", "time": 1, "testID": 1, "result": "failure", "result": null,)"
       R"( "hidden": false, "skipped": false})",
       "The following properties were null: result (at path $)"},
      // Values of the wrong kind or beyond the member's width.
      {R"({"type": "testDone", "time": 1, "testID": 1, "result": "Success", "hidden": false,)"
       R"( "skipped": false})",
       "Expected one of [success, failure, error] but was Success at path $.result"},
      {R"({"type": "start", "time": 1, "protocolVersion": "0", "pid": 2147483648})",
       "Expected an int but was 2147483648 at path $.pid"},
      {R"({"type": "print", "time": 1, "testID": -2147483649, "messageType": "print",)"
       R"( "message": ""})",
       "Expected an int but was -2147483649 at path $.testID"},
      {R"({"type": "done", "time": 9223372036854775808})",
       "Expected a long but was 9223372036854775808 at path $.time"},
      {R"({"type": "done", "time": 1.5})", "Expected a long but was 1.5 at path $.time"},
      {R"({"type": "testStart", "time": 1, "test": {"id": 1, "name": "t", "suiteID": 0,)"
       R"( "groupIDs": [1, "x"]}})",
       "Expected an int but was x at path $.test.groupIDs[1]"},
      {R"({"type": "testStart", "time": 1, "test": {"id": 1, "name": "t", "suiteID": 0,)"
       R"( "groupIDs": 1}})",
       "Expected BEGIN_ARRAY but was NUMBER at path $.test.groupIDs"},
      {R"({"type": "group", "time": 1, "group": []})",
       "Expected BEGIN_OBJECT but was BEGIN_ARRAY at path $.group"},
      {R"({"type": "error", "time": 1, "testID": 1, "error": "E", "stackTrace": "S",)"
       R"( "isFailure": "true"})",
       "Expected a boolean but was STRING at path $.isFailure"},
      // The line's text.
      {R"({"type": "done", "time": 1} {})", "JSON document was not fully consumed."},
  };
  // The line is added to each failure, since every case runs through the same few statements.
  for (const auto& [line, message] : cases) {
    try {
      // Only the exception matters here, so the record is dropped.
      read(line);
      ADD_FAILURE() << "no failure for " << line;
    } catch (const util::JsonException& e) {
      // The full text is compared because the report parser prints it to the user unchanged behind
      // the exception's name.
      EXPECT_EQ(std::string(e.what()), message) << line;
    }
  }
}

TEST(DartTestEventTest, ABlankLineOrAByteOrderMarkIsNotJson) {
  // The third line would be a complete "done" record without its first three bytes, so the mark
  // alone causes the failure.
  for (const std::string& line : {std::string(), std::string("  "),
                                  std::string("\xEF\xBB\xBF{\"type\": \"done\", \"time\": 1}")}) {
    // The exact class matters: malformed text is an encoding error, while valid JSON of the wrong
    // shape is a JsonDataException, and the printed failure line shows which of them it was.
    EXPECT_THROW(read(line), util::JsonEncodingException) << line;
  }
}

TEST(DartTestEventTest, EnumerationsReadTheirNamesInDeclarationOrder) {
  // Reads the enumeration directly from a JSON string, without a record around it, so the quotes
  // are part of the input.
  EXPECT_EQ(util::OstrevaneCliJson.asA<DartTestEventType>(R"("testDone")"),
            DartTestEventType::testDone);
  EXPECT_EQ(util::OstrevaneCliJson.asA<DartTestResult>(R"("failure")"), DartTestResult::failure);
  try {
    // Names are matched with their case, so "Done" is not `done`.
    util::OstrevaneCliJson.asA<DartTestEventType>(R"("Done")");
    ADD_FAILURE();
  } catch (const util::JsonDataException& e) {
    // The names stand in declaration order, so moving an enumerator changes this text. The path is
    // just $ because the value is the whole document.
    EXPECT_STREQ(e.what(),
                 "Expected one of [start, allSuites, suite, debug, group, testStart, print, "
                 "error, testDone, done] but was Done at path $");
  }
}

}  // namespace
}  // namespace ostrevane::cli::collectors::dart

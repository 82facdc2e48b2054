/*
 * Pins down the JSON text of data events and of their attribute types, in writing and in reading.
 * Events built through the builders are written by two routes, the codec and appendCompactJson,
 * and both must give the same literal text, which is then read back and written again. Further
 * tests set the direct writer against the codec's tree on awkward input, read short or odd
 * objects, and compare the exact messages of refused ones. The tests share one fixed id and time,
 * which the helpers below put into both the events and the expected text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/attributes/data_event_collector_id.hpp"
#include "data/attributes/data_event_source_type.hpp"
#include "data/builders/alert.hpp"
#include "data/builders/build_stage.hpp"
#include "data/builders/commit.hpp"
#include "data/builders/file.hpp"
#include "data/builders/link.hpp"
#include "data/builders/metric.hpp"
#include "data/builders/note.hpp"
#include "data/builders/ostrevane_event.hpp"
#include "data/builders/test_result.hpp"
#include "data/data_event.hpp"
#include "data/data_event_series_id.hpp"
#include "util/json_codec.hpp"

namespace ostrevane::data {
namespace {

using namespace builders;
using attributes::AttributeEntry;

// Parsed into the events and also pasted into the expected JSON, so it has to be in the form in
// which an id is written back.
constexpr const char* kId = "6b1f0c52-8a3e-4d7b-9f21-3c4d5e6f7a8b";
// The same number stands as a literal in head(), so the two must change together.
constexpr std::int64_t kTime = 1700000000123;

DataEventId id() { return DataEventId::parse(kId); }

std::string json(const DataEvent& event) { return util::CoreJson.asFormatString(event); }

// Gives the opening of an event's object up to the comma after the status, so the caller has to
// append at least one more member and the closing brace. For example, head("note") ends in
// "status":"successful", and the caller goes on with "attributes" or, where there are some,
// "attachments".
std::string head(const char* type, const char* status = "successful") {
  return std::string(R"({"type":")") + type + R"(","id":")" + kId +
         R"(","timestamp":1700000000123,"status":")" + status + R"(",)";
}

TEST(DataEventJsonTest, OneEventOfEveryType) {
  struct Case {
    DataEvent event;
    std::string json;
  };
  // The expected texts fix more than the values. Attribute values are strings even for numbers,
  // absent optionals leave no key, and the key order is not that of the arguments: "mod" is passed
  // last to Alert but event.relatedTo comes first. A build stage from 1000 to 4500 gets a derived
  // event.duration of 3500. In the commit, the list of two files is written under [0] and [1], the
  // list of one under the bare key, and the empty list not at all. The decimal 0.0000001 comes out
  // as 1E-7.
  const Case cases[] = {
      {Alert(id(), kTime, attributes::AlertSeverity::important, "Disk \"almost\" full", "mod"),
       head("alert") +
           R"("attributes":{"event.relatedTo":"mod","alert.severity":"important","alert.text":"Disk \"almost\" full"}})"},
      {BuildStage(id(), kTime, DataEventStatus::failed, "test",
                  attributes::BuildStageCategory::step, 1000, 4500, std::nullopt, "exit 1",
                  port::Uri::of("https://ci.example/1")),
       head("build-stage", "failed") +
           R"("attributes":{"event.duration":"3500","buildStage.startedAt":"1000","buildStage.completedAt":"4500","buildStage.name":"test","buildStage.category":"step","buildStage.message":"exit 1","buildStage.url":"https://ci.example/1"}})"},
      {OstrevaneEvent(id(), kTime, attributes::OstrevaneEventCategory::command, 5, 9),
       head("ostrevane") +
           R"("attributes":{"ostrevane.category":"command","ostrevane.startedAt":"5","ostrevane.completedAt":"9"}})"},
      {Commit(id(), kTime, port::CommitSHA::of("f00d"), port::CommitRef::of("main"), "Line\nbreak",
              {"a", "b"}, {"c"}, {}, core::CommitUser("cu", "Cee", std::nullopt),
              core::CommitUser(std::nullopt, "Ay", "ay@x"),
              core::CommitPusher(std::nullopt, "Pu", std::nullopt, std::nullopt, std::nullopt),
              std::nullopt, port::Uri::of("https://git.example/tree/main")),
       head("commit") +
           R"("attributes":{"commit.sha":"f00d","commit.ref":"main","commit.message":"Line\nbreak","commit.files.added[0]":"a","commit.files.added[1]":"b","commit.files.removed":"c","commit.commiter.name":"Cee","commit.commiter.username":"cu","commit.author.name":"Ay","commit.author.email":"ay@x","commit.pusher.name":"Pu","commit.refUrl":"https://git.example/tree/main"}})"},
      {File(id(), kTime, "report.html", "/tmp/r.html", "text/html",
            attributes::FileCategory::event),
       head("file") +
           R"("attributes":{"file.name":"report.html","file.path":"/tmp/r.html","file.contentType":"text/html","file.category":"event"}})"},
      {Link(id(), kTime, "Docs", port::Uri::of("https://docs.example/a?b=c"), "help", "mod"),
       head("link") +
           R"("attributes":{"event.relatedTo":"mod","link.label":"Docs","link.url":"https://docs.example/a?b=c","link.group":"help"}})"},
      {Metric(id(), kTime, "ratio", port::Decimal::parse("0.0000001")),
       head("metric") + R"("attributes":{"metric.name":"ratio","metric.value":"1E-7"}})"},
      {Note(id(), kTime, "Title", "Body é"),
       head("note") + R"("attributes":{"note.title":"Title","note.content":"Body é"}})"},
      {TestResult(id(), kTime, DataEventStatus::failed, attributes::TestResultCategory::testCase,
                  "adds", "MathTest", "unit", 12, "expected 2", std::nullopt,
                  std::vector<DataEventAttachment>{{"out.txt", "/tmp/out.txt", "text/plain"}}),
       head("test-result", "failed") +
           R"("attachments":[{"name":"out.txt","path":"/tmp/out.txt","contentType":"text/plain"}],"attributes":{"event.duration":"12","test.category":"test-case","test.name":"adds","test.class":"MathTest","test.suite":"unit","test.message":"expected 2"}})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json(c.event), c.json);
    std::string direct;
    appendCompactJson(direct, c.event);
    EXPECT_EQ(direct, c.json);
    // The member and attribute order survive a read and a write.
    DataEvent back = util::CoreJson.asA<DataEvent>(c.json);
    EXPECT_EQ(back, c.event);
    EXPECT_EQ(json(back), c.json);
  }
}

// The text written straight from the record is the codec's, for every status, attachment lists
// absent, empty and long, no attributes, and texts that need escaping or mending.
TEST(DataEventJsonTest, CompactJsonWithoutTheTreeIsTheCodecsText) {
  // Holds a quote, a backslash, control characters, the separators U+2028 and U+2029, a byte that
  // UTF-8 never uses (0xff), a two-byte sequence cut short (0xc3 before a space), then valid
  // two-byte and four-byte characters, DEL and a closing HTML tag. The space after 0xc3 is needed
  // twice over: it cuts the sequence short, and it keeps the "ca" that follows from being taken as
  // more hex digits of the escape.
  const std::string awkward = std::string("q\" b\\ \x01\x1f\t\n\r \xe2\x80\xa8 \xe2\x80\xa9 ") +
                              "\xff\xc3 caf\xc3\xa9 \xf0\x9f\x98\x80 \x7f </script>";
  std::vector<DataEvent> events;
  for (const DataEventStatus status :
       {DataEventStatus::running, DataEventStatus::successful, DataEventStatus::failed,
        DataEventStatus::skipped, DataEventStatus::cancelled, DataEventStatus::unknown}) {
    // The awkward text serves once as a value and once as a key, since both have to be escaped.
    // The time is negative, and nullopt stands for absent attachments.
    events.emplace_back(DataEventType::note(), id(), -kTime, status, std::nullopt,
                        AttributeMap{{"note.title", awkward}, {awkward, "v"}});
  }
  // An attachment list that is present but empty, which differs from the absent one above.
  events.emplace_back(DataEventType::of(awkward), id(), 0, DataEventStatus::failed,
                      std::vector<DataEventAttachment>{}, AttributeMap{});
  // INT64_MIN has no positive counterpart in 64 bits, so a writer that negated the number before
  // printing its digits would overflow here.
  events.emplace_back(
      DataEventType::testResult(), id(), INT64_MIN, DataEventStatus::skipped,
      std::vector<DataEventAttachment>{{awkward, "/p", "text/plain"}, {"b", awkward, awkward}},
      AttributeMap{{"test.name", ""}});
  for (const DataEvent& event : events) {
    // Text already in the string must stay in front, because the function appends and does not
    // replace.
    std::string direct = "prefix";
    appendCompactJson(direct, event);
    EXPECT_EQ(direct, "prefix" + util::OstrevaneCliJson.asCompactJsonString(
                                     util::OstrevaneCliJson.asJsonObject(event)));
  }
}

TEST(DataEventJsonTest, ShortObjectReadsWithDefaults) {
  // Without a status the event counts as successful, and without attributes it has an empty map,
  // which is written as {}. Missing attachments stay missing in the output.
  const std::string text = std::string(R"({"type":"note","id":")") + kId + R"(","timestamp":7})";
  DataEvent event = util::CoreJson.asA<DataEvent>(text);
  EXPECT_EQ(event, DataEvent(DataEventType::note(), id(), 7));
  EXPECT_EQ(json(event), std::string(R"({"type":"note","id":")") + kId +
                             R"(","timestamp":7,"status":"successful","attributes":{}})");

  // A null member reads like a missing one, a quoted number is accepted as the timestamp, an
  // unknown member is skipped with its nested content, and type and id may come after the others.
  const std::string nulls =
      std::string(R"({"attributes":null,"status":null,"attachments":null,"type":"x","id":")") +
      kId + R"(","timestamp":"8","extra":{"a":[1,{"b":null}]}})";
  DataEvent other = util::CoreJson.asA<DataEvent>(nulls);
  EXPECT_EQ(other, DataEvent(DataEventType::of("x"), id(), 8));

  DataEvent empty = util::CoreJson.asA<DataEvent>(std::string(R"({"type":"note","id":")") + kId +
                                                  R"(","timestamp":7,"attachments":[]})");
  // Has to be fatal, as the next line dereferences the optional.
  ASSERT_TRUE(empty.attachments().has_value());
  EXPECT_TRUE(empty.attachments()->empty());
  EXPECT_NE(json(empty).find(R"("attachments":[])"), std::string::npos);
}

TEST(DataEventJsonTest, ReadFailures) {
  struct Case {
    std::string text;
    std::string message;
  };
  // Carries no comma of its own, so each case supplies those around it.
  const std::string idMember = std::string(R"("id":")") + kId + R"(")";
  // Missing and null members are reported alike and together in one message. Positions in a path
  // count from 1, so the sole attachment is $.attachments[1]. An empty type is refused by the
  // value type's own check, whose message carries no path, and a repeated attribute key is an
  // error that names both values.
  const Case cases[] = {
      {R"({"id":")" + std::string(kId) + R"("})",
       "The following properties were null: type, timestamp (at path $)"},
      {R"({"type":"note",)" + idMember + R"(,"timestamp":null})",
       "The following properties were null: timestamp (at path $)"},
      {R"({"type":"note",)" + idMember + R"(,"timestamp":1,"status":"done"})",
       "Expected one of [running, successful, failed, skipped, cancelled, unknown] but was done "
       "at path $.status"},
      {R"({"type":"",)" + idMember + R"(,"timestamp":1})",
       "ostrevane.data.DataEventType: ostrevane.core.InvalidArgument Validation failed for: "
       "MinLength(\"\")"},
      {R"({"type":"note",)" + idMember + R"(,"timestamp":1,"attachments":[{"name":"n"}]})",
       "The following properties were null: path, contentType (at path $.attachments[1])"},
      {R"({"type":"note",)" + idMember + R"(,"timestamp":1,"attributes":{"a":"1","a":"2"}})",
       "Map key 'a' has multiple values at path $.attributes.a: 1 and 2"},
  };
  for (const auto& c : cases) {
    try {
      (void)util::CoreJson.asA<DataEvent>(c.text);
      // Does not end the test, so the remaining cases still run.
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const std::exception& error) {
      // Compares characters, not pointers, because the expected side is a std::string.
      EXPECT_EQ(error.what(), c.message) << c.text;
    }
  }
  // A bare null in place of the event has an exception type of its own, apart from the message
  // about null properties.
  EXPECT_THROW((void)util::CoreJson.asA<DataEvent>("null"), util::JsonNullValueException);
}

TEST(AttributeJsonTest, EnumerationsAndValueTypesByTheirText) {
  // The text is the hyphenated form and not the enumerator's spelling: collectReport is written as
  // collect-report, and test-suite reads as testSuite.
  EXPECT_EQ(util::CoreJson.asFormatString(std::vector<attributes::OstrevaneEventCategory>{
                attributes::OstrevaneEventCategory::collectReport}),
            R"(["collect-report"])");
  EXPECT_EQ(util::CoreJson.asA<attributes::TestResultCategory>(R"("test-suite")"),
            attributes::TestResultCategory::testSuite);
  try {
    (void)util::CoreJson.asA<std::vector<attributes::AlertSeverity>>(R"(["tip","urgent"])");
    FAIL() << "no failure";
  } catch (const util::JsonDataException& error) {
    // "urgent" is the second element, so with positions counted from 1 the path is $[2].
    EXPECT_STREQ(error.what(),
                 "Expected one of [note, tip, important, warning, caution] but was urgent at path "
                 "$[2]");
  }
  // Value types read from and write to a plain JSON string, not an object, and the letter case is
  // kept.
  EXPECT_EQ(util::CoreJson.asA<attributes::DataEventSourceType>("\"GitLabCI\""),
            attributes::DataEventSourceType::of("GitLabCI"));
  EXPECT_EQ(util::CoreJson.asFormatString(attributes::DataEventCollectorId::of("junit")),
            R"("junit")");
  EXPECT_EQ(util::CoreJson.asFormatString(DataEventSeriesId::of("s")), R"("s")");
  EXPECT_THROW((void)util::CoreJson.asA<DataEventId>(R"("not-a-uuid")"), InvalidArgument);
}

}  // namespace
}  // namespace ostrevane::data

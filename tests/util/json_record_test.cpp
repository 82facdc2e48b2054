/*
 * Checks how CoreJson reads JSON text into C++ records and writes them back. Each record type
 * lists its members in a static jsonMembers() tuple, and Status maps its constants to names
 * through jsonConstants(). The tests pass short documents to CoreJson.asA and look at the
 * resulting object, or go through failureOf() to compare the exact failure text. The order of the
 * tuples matters, since both the failure messages and the written output follow it. The tests
 * share only the types and that helper, so they can run in any order.
 */
#include "util/json_record.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "port/org_id.hpp"
#include "text/error_kinds.hpp"
#include "util/json_codec.hpp"
#include "util/json_enum.hpp"

namespace ostrevane::util {
namespace {

struct Descriptor {
  port::OrgId orgId;
  port::ProjectId projectId;
  port::ModuleId moduleId;
  port::BuildId buildId;

  // The tuple order is what the missing-member message repeats: an empty object must report orgId,
  // projectId, moduleId, buildId in that sequence, so reordering entries breaks the expected
  // texts.
  static constexpr auto jsonMembers() {
    return std::tuple{
        member("orgId", &Descriptor::orgId), member("projectId", &Descriptor::projectId),
        member("moduleId", &Descriptor::moduleId), member("buildId", &Descriptor::buildId)};
  }
};

enum class Status { running, successful, failed };

// The parameter is unnamed because only its type matters, for overload selection. The order of the
// pairs is also the order shown in "Expected one of [running, successful, failed]".
constexpr auto jsonConstants(Status) {
  using enum Status;
  return constants<Status>({{running, "running"}, {successful, "successful"}, {failed, "failed"}});
}

struct Attachment {
  std::string name;
  std::string path;
  // Needed by the round-trip test, which compares whole optional vectors of attachments.
  bool operator==(const Attachment&) const = default;
  static constexpr auto jsonMembers() {
    return std::tuple{member("name", &Attachment::name), member("path", &Attachment::path)};
  }
};

// A record with private fields, getters and a constructor, as the immutable records are.
class Event {
 public:
  // Declaring this constructor removes the default one, and there are no setters, so all six
  // values must be known before an Event exists. The parameters keep the order of the entries in
  // jsonMembers().
  Event(std::string type, std::int64_t timestamp, Status status,
        std::optional<std::vector<Attachment>> attachments,
        std::map<std::string, std::string> attributes, std::optional<std::string> note)
      : m_type(std::move(type)),
        m_timestamp(timestamp),
        m_status(status),
        m_attachments(std::move(attachments)),
        m_attributes(std::move(attributes)),
        m_note(std::move(note)) {}

  const std::string& type() const { return m_type; }
  std::int64_t timestamp() const { return m_timestamp; }
  Status status() const { return m_status; }
  const std::optional<std::vector<Attachment>>& attachments() const { return m_attachments; }
  const std::map<std::string, std::string>& attributes() const { return m_attributes; }
  const std::optional<std::string>& note() const { return m_note; }

  // Members may be named by getter or, as for status, by the private field, which is accessible
  // from inside the class. A third argument is the default for an absent member: a plain value, or
  // a callable that builds one, as for attributes. The optional note has a default too, so leaving
  // it out gives "none" while an explicit null gives no value.
  static constexpr auto jsonMembers() {
    return std::tuple{member("type", &Event::type),
                      member("timestamp", &Event::timestamp),
                      member("status", &Event::m_status, Status::successful),
                      member("attachments", &Event::attachments),
                      member("attributes", &Event::attributes,
                             [] { return std::map<std::string, std::string>{}; }),
                      member("note", &Event::note, "none")};
  }

 private:
  std::string m_type;
  std::int64_t m_timestamp;
  Status m_status;
  std::optional<std::vector<Attachment>> m_attachments;
  std::map<std::string, std::string> m_attributes;
  std::optional<std::string> m_note;
};

struct File {
  std::string name;
  std::int64_t size;
  static constexpr auto jsonMembers() {
    return std::tuple{member("name", &File::name), member("size", &File::size)};
  }
};

// Nests records in a vector and in an optional, so that failures carry paths below the root. A
// missing descriptor is accepted because it is optional; missing files are not.
struct Bundle {
  std::vector<File> files;
  std::optional<Descriptor> descriptor;
  static constexpr auto jsonMembers() {
    return std::tuple{member("files", &Bundle::files), member("descriptor", &Bundle::descriptor)};
  }
};

// T cannot be deduced from the text, so callers name it. Only the message is kept, not the
// exception type, and input that parses yields "no failure", which then shows up in the failed
// comparison.
template <class T>
std::string failureOf(std::string_view json) {
  try {
    CoreJson.asA<T>(json);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no failure";
}

TEST(JsonRecordTest, MissingMembersAreNamedInDeclarationOrderWithThePath) {
  struct Case {
    std::string json;
    std::string message;
  };
  // The second case shows that an explicit null counts as missing, just like an absent member.
  const Case cases[] = {
      {R"({"orgId": "o", "projectId": "p"})",
       "The following properties were null: moduleId, buildId (at path $)"},
      {R"({"orgId": null, "projectId": "p", "moduleId": "m", "buildId": "b"})",
       "The following properties were null: orgId (at path $)"},
      {R"({})",
       "The following properties were null: orgId, projectId, moduleId, buildId (at path $)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failureOf<Descriptor>(c.json), c.message) << c.json;
  }
  // The element without size is the first one, index 0, yet the expected path says files[1]: the
  // position reported is the one after the element just read.
  EXPECT_EQ(failureOf<Bundle>(R"({"files": [{"name": "a"}, {"name": "b", "size": 2}]})"),
            "The following properties were null: size (at path $.files[1])");
  EXPECT_EQ(
      failureOf<Bundle>(R"({"files": [], "descriptor": {"orgId": "o"}})"),
      "The following properties were null: projectId, moduleId, buildId (at path $.descriptor)");
  EXPECT_EQ(failureOf<Bundle>(R"({"files": null})"),
            "The following properties were null: files (at path $)");
}

TEST(JsonRecordTest, AValueTypeRuleFailureWinsOverMissingMembers) {
  std::string expected;
  try {
    // The expected text is taken from the value type itself, so its wording is not repeated here.
    // If parse did not throw, expected would stay empty and the prefix check below would stop the
    // test.
    port::OrgId::parse("");
  } catch (const InvalidArgument& e) {
    expected = e.what();
  }
  // Searching backwards from position 0 can only match at the very start, which makes this a
  // prefix test.
  ASSERT_EQ(expected.rfind("ostrevane.port.OrgId: ", 0), 0u);
  try {
    // moduleId and buildId are missing as well, but the orgId failure must surface first, with its
    // message unchanged and no path added.
    CoreJson.asA<Descriptor>(R"({"orgId": "", "projectId": "p"})");
    FAIL() << "no failure";
  } catch (const InvalidArgument& e) {
    EXPECT_EQ(std::string(e.what()), expected);
  }
}

TEST(JsonRecordTest, ReadsMembersInAnyOrderSkippingUnknownOnes) {
  // Skipping "extra" must consume its whole nested value, or the inner orgId "nested" could leak
  // out. Of the two top-level orgId entries the later one wins, giving "o".
  const Descriptor d = CoreJson.asA<Descriptor>(
      R"({"buildId": "b", "extra": {"a": [1, {"orgId": "nested"}, [[]]], "b": null},)"
      R"( "moduleId": "m", "projectId": "p", "orgId": "first", "orgId": "o"})");
  EXPECT_EQ(d.orgId.value(), "o");
  EXPECT_EQ(d.projectId.value(), "p");
  EXPECT_EQ(d.moduleId.value(), "m");
  EXPECT_EQ(d.buildId.value(), "b");
}

TEST(JsonRecordTest, NullRulesAndDefaults) {
  // Absent members take their defaults.
  Event e = CoreJson.asA<Event>(R"({"type": "t", "timestamp": 5})");
  EXPECT_EQ(e.status(), Status::successful);
  EXPECT_FALSE(e.attachments().has_value());
  EXPECT_TRUE(e.attributes().empty());
  EXPECT_EQ(e.note(), "none");

  // A null keeps an earlier text or number; it clears any other member, and then a member
  // that may not be absent takes its default while one that may be absent stays absent.
  e = CoreJson.asA<Event>(
      R"({"type": "t", "type": null, "timestamp": 5, "timestamp": null, "status": "failed",)"
      R"( "status": null, "attachments": [{"name": "n", "path": "p"}], "attachments": null,)"
      R"( "note": null})");
  EXPECT_EQ(e.type(), "t");
  EXPECT_EQ(e.timestamp(), 5);
  EXPECT_EQ(e.status(), Status::successful);
  EXPECT_FALSE(e.attachments().has_value());
  EXPECT_FALSE(e.note().has_value());

  // Here there is no earlier text for the null to keep, so type counts as missing.
  EXPECT_EQ(failureOf<Event>(R"({"type": null, "timestamp": 1})"),
            "The following properties were null: type (at path $)");
}

TEST(JsonRecordTest, PlainMembersReadByTheReaderRules) {
  // Text from a number keeps its literal text; integers from whole numbers or strings.
  Event e = CoreJson.asA<Event>(R"({"type": 1.50, "timestamp": "7", "note": 12})");
  EXPECT_EQ(e.type(), "1.50");
  EXPECT_EQ(e.timestamp(), 7);
  EXPECT_EQ(e.note(), "12");
  // 2.0 is accepted because its value is whole, while 1.5 below is refused rather than rounded.
  EXPECT_EQ(CoreJson.asA<Event>(R"({"type": "t", "timestamp": 2.0})").timestamp(), 2);
  EXPECT_EQ(failureOf<Event>(R"({"type": "t", "timestamp": 1.5})"),
            "Expected a long but was 1.5 at path $.timestamp");
  EXPECT_EQ(failureOf<Event>(R"({"type": [], "timestamp": 1})"),
            "Expected a string but was BEGIN_ARRAY at path $.type");
  EXPECT_EQ(failureOf<Event>(R"([])"), "Expected BEGIN_OBJECT but was BEGIN_ARRAY at path $");
}

TEST(JsonRecordTest, EnumerationOutsideItsConstantsFailsWithTheNames) {
  struct Case {
    std::string json;
    std::string message;
  };
  // Matching is case-sensitive, so "Failed" is refused. The number 7 is read as text and fails the
  // name lookup, whereas an object fails earlier because it cannot be read as text at all.
  const Case cases[] = {
      {R"({"type": "t", "timestamp": 1, "status": "done"})",
       "Expected one of [running, successful, failed] but was done at path $.status"},
      {R"({"type": "t", "timestamp": 1, "status": "Failed"})",
       "Expected one of [running, successful, failed] but was Failed at path $.status"},
      {R"({"type": "t", "timestamp": 1, "status": 7})",
       "Expected one of [running, successful, failed] but was 7 at path $.status"},
      {R"({"type": "t", "timestamp": 1, "status": {}})",
       "Expected a string but was BEGIN_OBJECT at path $.status"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failureOf<Event>(c.json), c.message) << c.json;
  }
  // "bad" sits at index 1 but is reported at $[2], again the position after the value read.
  EXPECT_EQ(failureOf<std::vector<Status>>(R"(["running", "bad"])"),
            "Expected one of [running, successful, failed] but was bad at path $[2]");
  // A null element is dropped rather than kept or refused: three elements in, two constants out.
  EXPECT_EQ(CoreJson.asA<std::vector<Status>>(R"(["failed", null, "running"])"),
            (std::vector<Status>{Status::failed, Status::running}));
}

TEST(JsonRecordTest, RepeatedMapKeyFails) {
  // The repeat need not be adjacent: "b" stands between the two "a" entries, and the message
  // quotes both values.
  EXPECT_EQ(failureOf<Event>(
                R"({"type": "t", "timestamp": 1, "attributes": {"a": "1", "b": "x", "a": "2"}})"),
            "Map key 'a' has multiple values at path $.attributes.a: 1 and 2");
  // A null after a value is still a clash.
  EXPECT_EQ(
      failureOf<Event>(R"({"type": "t", "timestamp": 1, "attributes": {"a": "1", "a": null}})"),
      "Map key 'a' has multiple values at path $.attributes.a: 1 and null");
  // The reverse order is allowed: the first "n" is null, so the later "2" simply takes its place.
  const Event e = CoreJson.asA<Event>(
      R"({"type": "t", "timestamp": 1, "attributes": {"n": null, "a": "1", "n": "2"}})");
  EXPECT_EQ(e.attributes(), (std::map<std::string, std::string>{{"a", "1"}, {"n", "2"}}));
}

TEST(JsonRecordTest, WritesMembersInDeclarationOrderLeavingAbsentOnesOut) {
  // Empty optionals are left out, but the empty map is still written as {}. Reading this output
  // back would not restore the same event, since the absent note would become "none".
  const Event bare("t", 3, Status::failed, std::nullopt, {}, std::nullopt);
  EXPECT_EQ(CoreJson.asFormatString(bare),
            R"({"type":"t","timestamp":3,"status":"failed","attributes":{}})");
  const Event full("t", 3, Status::running, std::vector<Attachment>{{"n", "p"}}, {{"k", "v"}}, "x");
  EXPECT_EQ(
      CoreJson.asFormatString(full),
      R"({"type":"t","timestamp":3,"status":"running","attachments":[{"name":"n","path":"p"}],)"
      R"("attributes":{"k":"v"},"note":"x"})");
  // With the optionals filled, no default steps in, so both come back as they were written.
  const Event back = CoreJson.asA<Event>(CoreJson.asFormatString(full));
  EXPECT_EQ(back.attachments(), full.attachments());
  EXPECT_EQ(back.note(), "x");
}

}  // namespace
}  // namespace ostrevane::util

/*
 * Tests a variant whose JSON form is chosen by a label member. The family declaration ties each
 * label to a subtype; reading finds the label first, then reads the object as that subtype, and
 * writing puts the label in front of the subtype's own members. The hooks live outside the util
 * namespace to show that other namespaces can supply them.
 */
#include "util/json_family.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "util/json_codec.hpp"

// Declared outside the util namespace, as the layers above declare their families.
namespace familytest {

using ostrevane::util::ignored;
using ostrevane::util::member;

// ignored accepts the label among the members without storing it. pid is not optional, so leaving
// it out is an error, while runnerVersion may be absent.
struct StartEvent {
  std::int64_t time;
  std::int32_t pid;
  std::optional<std::string> runnerVersion;
  static constexpr auto jsonMembers() {
    return std::tuple{ignored("type"), member("time", &StartEvent::time),
                      member("pid", &StartEvent::pid),
                      member("runnerVersion", &StartEvent::runnerVersion)};
  }
};

struct DoneEvent {
  std::int64_t time;
  std::optional<bool> success;
  static constexpr auto jsonMembers() {
    return std::tuple{ignored("type"), member("time", &DoneEvent::time),
                      member("success", &DoneEvent::success)};
  }
};

// Has no ignored label, because it is a plain nested record; a type member inside it is merely an
// unknown name.
struct Suite {
  std::int32_t id;
  std::string platform;
  static constexpr auto jsonMembers() {
    return std::tuple{member("id", &Suite::id), member("platform", &Suite::platform)};
  }
};

struct SuiteEvent {
  Suite suite;
  std::int64_t time;
  static constexpr auto jsonMembers() {
    return std::tuple{ignored("type"), member("suite", &SuiteEvent::suite),
                      member("time", &SuiteEvent::time)};
  }
};

using TestEvent = std::variant<StartEvent, DoneEvent, SuiteEvent>;

// Found by argument-dependent lookup: the variant inside the tag has template arguments from this
// namespace, so this namespace is searched. Moving the function elsewhere would hide it. The
// expected messages list the labels in this order, not in the order of the variant.
constexpr auto jsonFamily(ostrevane::util::JsonTag<TestEvent>) {
  using ostrevane::util::label;
  return ostrevane::util::family("type", label<DoneEvent>("done"), label<StartEvent>("start"),
                                 label<SuiteEvent>("suite"));
}

// The pointer serves to select the overload and is not read. A pointer to a subtype does not
// convert to it, so the choice covers the variant alone.
constexpr ostrevane::util::JsonTable jsonTable(const TestEvent*) {
  return ostrevane::util::JsonTable::Cli;
}

}  // namespace familytest

namespace ostrevane::util {
namespace {

using familytest::DoneEvent;
using familytest::StartEvent;
using familytest::SuiteEvent;
using familytest::TestEvent;

static_assert(jsonTableOf<TestEvent>() == JsonTable::Cli);
// The subtype has no jsonTable overload of its own and falls back to Core, even though its family
// is in Cli.
static_assert(jsonTableOf<StartEvent>() == JsonTable::Core);

TestEvent read(std::string_view line) { return OstrevaneCliJson.asA<TestEvent>(line); }

TEST(JsonFamilyTest, TheFirstLabelChoosesTheSubtypeWhereverItStands) {
  // The label comes last, after an unknown member, so the subtype must be found by looking ahead
  // before the members are read.
  const TestEvent last = read(R"({"time": 1, "pid": 2, "protocolVersion": "x", "type": "start"})");
  ASSERT_TRUE(std::holds_alternative<StartEvent>(last));
  EXPECT_EQ(std::get<StartEvent>(last).pid, 2);

  // The first label decides. The second is passed over as the ignored member of StartEvent and
  // does not change the choice.
  const TestEvent twice = read(R"({"type": "start", "time": 1, "pid": 2, "type": "done"})");
  EXPECT_TRUE(std::holds_alternative<StartEvent>(twice));

  // The inner type is one level too deep to be the label; taking it would have chosen DoneEvent.
  const TestEvent nested =
      read(R"({"suite": {"id": 3, "platform": "vm", "type": "done"}, "time": 4, "type": "suite"})");
  ASSERT_TRUE(std::holds_alternative<SuiteEvent>(nested));
  EXPECT_EQ(std::get<SuiteEvent>(nested).suite.platform, "vm");

  const TestEvent done = read(R"({"type": "done", "time": 9})");
  ASSERT_TRUE(std::holds_alternative<DoneEvent>(done));
  EXPECT_FALSE(std::get<DoneEvent>(done).success.has_value());

  EXPECT_FALSE(OstrevaneCliJson.adapterFor<TestEvent>().fromJson("null").has_value());
}

TEST(JsonFamilyTest, FailuresOfTheLabelAndOfTheSubtype) {
  struct Case {
    const char* json;
    const char* message;
  };
  // The number 7 is read as text and so fails as an unknown label, while null and true fail as
  // wrong tokens. Labels are case-sensitive, and ones nested in other members do not count. A
  // required member that is null is reported like a missing one. A second label may have another
  // value, but must still be a string.
  const Case cases[] = {
      {R"({"time": 1, "type": "Start"})",
       "Expected one of [done, start, suite] for key 'type' but found Start"},
      {R"({"type": 7})", "Expected one of [done, start, suite] for key 'type' but found 7"},
      {R"({"type": null})", "Expected a string but was NULL at path $.type"},
      {R"({"type": true})", "Expected a string but was BOOLEAN at path $.type"},
      {R"({})", "Missing label for type"},
      {R"({"x": {"type": "start"}, "y": [{"type": "done"}]})", "Missing label for type"},
      {R"([])", "Expected BEGIN_OBJECT but was BEGIN_ARRAY at path $"},
      {R"({"type": "start", "time": 1})", "The following properties were null: pid (at path $)"},
      {R"({"type": "suite", "time": 1, "suite": null})",
       "The following properties were null: suite (at path $)"},
      {R"({"type": "suite", "time": 1, "suite": {"id": 1}})",
       "The following properties were null: platform (at path $.suite)"},
      {R"({"type": "start", "time": 1, "pid": 2, "type": {}})",
       "Expected a string but was BEGIN_OBJECT at path $.type"},
      {R"({"type": "done", "time": null})", "The following properties were null: time (at path $)"},
      {R"({"type": "done", "time": 1} {})", "JSON document was not fully consumed."},
  };
  for (const Case& c : cases) {
    try {
      read(c.json);
      ADD_FAILURE() << "no failure for " << c.json;
    } catch (const JsonException& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.json;
    }
  }
}

TEST(JsonFamilyTest, WritesTheLabelFirstThenTheSubtypesMembers) {
  // The empty runnerVersion is left out. The label appears once: the family writes it, and the
  // ignored entry adds nothing.
  const TestEvent start = StartEvent{1, 2, std::nullopt};
  const std::string text = OstrevaneCliJson.asFormatString(start);
  EXPECT_EQ(text, R"({"type":"start","time":1,"pid":2})");
  EXPECT_TRUE(std::holds_alternative<StartEvent>(read(text)));
  // The nested suite has no label, since it is not itself a member of the family.
  EXPECT_EQ(OstrevaneCliJson.asFormatString(TestEvent(SuiteEvent{{3, "vm"}, 4})),
            R"({"type":"suite","suite":{"id":3,"platform":"vm"},"time":4})");
}

}  // namespace
}  // namespace ostrevane::util

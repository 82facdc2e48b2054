/*
 * Pins down the JSON form of the core records: the exact text written, what is accepted on
 * reading, and the exact failure messages. Most tests write a record, compare the text, and read
 * the same text back to an equal record, while rejected input goes through `readFailure`, which
 * turns the exception into a string. Member order, omitted optionals and error paths are compared
 * as literal text, so changing any of them in a record breaks a test here.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/app_uris.hpp"
#include "core/build_descriptor.hpp"
#include "core/commit_pusher.hpp"
#include "core/commit_user.hpp"
#include "core/ostrevane_api_error.hpp"
#include "core/ostrevane_audit_events.hpp"
#include "core/statistic_type.hpp"
#include "core/test_count_param.hpp"
#include "core/test_duration_param.hpp"
#include "text/error_kinds.hpp"
#include "util/json_codec.hpp"

namespace ostrevane::core {
namespace {

using util::CoreJson;
using util::OstrevaneCliJson;

// The message of the JSON failure that reading `json` as T raises.
template <class T>
std::string readFailure(const std::string& json) {
  // Only JSON exceptions are turned into text. Another kind, such as the `InvalidArgument` of an
  // identifier, passes through and fails the calling test.
  try {
    CoreJson.asA<T>(json);
  } catch (const util::JsonException& error) {
    return error.what();
  }
  // A marker for a read that succeeded, so that a test expecting a failure sees a plain mismatch.
  return "<read>";
}

BuildDescriptor sampleBuild() {
  return BuildDescriptor(port::OrgId::of("o"), port::ProjectId::of("p"), port::ModuleId::of("m"),
                         port::BuildId::of("1"));
}

TEST(BuildDescriptorJson, WritesAndReadsTheFourIdentifiers) {
  const std::string json = R"({"orgId":"o","projectId":"p","moduleId":"m","buildId":"1"})";
  // The two codecs must agree on this record, byte for byte.
  EXPECT_EQ(CoreJson.asFormatString(sampleBuild()), json);
  EXPECT_EQ(OstrevaneCliJson.asFormatString(sampleBuild()), json);
  EXPECT_EQ(CoreJson.asA<BuildDescriptor>(json), sampleBuild());
}

TEST(BuildDescriptorJson, NamesEveryMissingOrNullMember) {
  EXPECT_EQ(readFailure<BuildDescriptor>(R"({"orgId":"o","projectId":"p","moduleId":"m"})"),
            "The following properties were null: buildId (at path $)");
  // All absent members are gathered into one message, in the order orgId, projectId, moduleId,
  // buildId, instead of stopping at the first.
  EXPECT_EQ(readFailure<BuildDescriptor>(R"({"orgId":"o","projectId":"p"})"),
            "The following properties were null: moduleId, buildId (at path $)");
  // An explicit null is reported just like an absent member.
  EXPECT_EQ(readFailure<BuildDescriptor>(
                R"({"orgId":null,"projectId":"p","moduleId":"m","buildId":null})"),
            "The following properties were null: orgId, buildId (at path $)");
}

TEST(BuildDescriptorJson, SkipsOtherMembersAndKeepsTheLastOccurrence) {
  // orgId occurs twice, first "x" and then "o", and the later one wins. The unknown member `extra`
  // holds nested arrays and objects, so skipping it must consume the whole value or the members
  // after it would be misread.
  const auto read = CoreJson.asA<BuildDescriptor>(
      R"({"orgId":"x","extra":{"a":[1,{"b":[]}],"c":null},"projectId":"p","moduleId":"m",)"
      R"("buildId":"1","orgId":"o"})");
  EXPECT_EQ(read, sampleBuild());
}

TEST(BuildDescriptorJson, AnEmptyIdentifierFailsWithItsTypesRule) {
  try {
    // buildId is absent here too, yet the failure is about the empty orgId: the identifier is
    // checked as its text is read, before missing members are reported.
    CoreJson.asA<BuildDescriptor>(R"({"orgId":"","projectId":"p","moduleId":"m"})");
    FAIL() << "read";
  } catch (const InvalidArgument& error) {
    // `rfind` with position 0 matches only at the start, so this fixes the type name that leads
    // the message and leaves the rest open.
    EXPECT_EQ(std::string(error.what()).rfind("ostrevane.port.OrgId: ", 0), 0u) << error.what();
  }
}

TEST(CommitUserJson, OptionalMembersMayBeAbsentButNameMayNot) {
  const auto user = CoreJson.asA<CommitUser>(R"({"name":"Ada"})");
  EXPECT_EQ(user, CommitUser(std::nullopt, "Ada", std::nullopt));
  // Empty optionals are left out of the text rather than written as null.
  EXPECT_EQ(CoreJson.asFormatString(user), R"({"name":"Ada"})");
  EXPECT_EQ(CoreJson.asFormatString(CommitUser("ada", "Ada", "a@x")),
            R"({"username":"ada","name":"Ada","email":"a@x"})");

  // Name is null on its own, null between two present members, and absent. All three give the same
  // message.
  for (const std::string json :
       {R"({"name":null})", R"({"username":"ada","name":null,"email":"e"})", R"({"email":"e"})"}) {
    EXPECT_EQ(readFailure<CommitUser>(json), "The following properties were null: name (at path $)")
        << json;
  }
  // A null after a value leaves a text member as it was.
  EXPECT_EQ(CoreJson.asA<CommitUser>(R"({"name":"Ada","name":null})").name(), "Ada");
}

TEST(CommitPusherJson, WritesMembersInDeclarationOrderWithUriTexts) {
  const CommitPusher pusher("ada", "Ada", "a@x", port::Uri::of("https://github.com/ada"),
                            port::Uri::of("https://avatars.example/u/1?v=4"));
  const std::string json =
      R"({"username":"ada","name":"Ada","email":"a@x","url":"https://github.com/ada",)"
      R"("avatarUrl":"https://avatars.example/u/1?v=4"})";
  EXPECT_EQ(CoreJson.asFormatString(pusher), json);
  EXPECT_EQ(CoreJson.asA<CommitPusher>(json), pusher);
  // The username, email and url are empty and leave no trace, while the name and avatarUrl keep
  // their relative order.
  EXPECT_EQ(CoreJson.asFormatString(CommitPusher(std::nullopt, "Ada", std::nullopt, std::nullopt,
                                                 port::Uri::of("https://a.example"))),
            R"({"name":"Ada","avatarUrl":"https://a.example"})");
}

TEST(OstrevaneApiErrorLens, ReadsTheErrorReplyFromABody) {
  EXPECT_EQ(OstrevaneApiError::lens().invoke(R"({"code":"E1","message":"no such org"})"),
            OstrevaneApiError("E1", "no such org"));
  // The body is decoded as UTF-8 first: a malformed byte reads as U+FFFD.
  EXPECT_EQ(OstrevaneApiError::lens().invoke("{\"code\":\"E\xFF\",\"message\":\"m\"}").code(),
            "E\xEF\xBF\xBD");
  // A body that is an object but lacks a member fails with the same wording as the other records.
  try {
    OstrevaneApiError::lens().invoke(R"({"code":"E1"})");
    FAIL() << "read";
  } catch (const util::JsonDataException& error) {
    EXPECT_STREQ(error.what(), "The following properties were null: message (at path $)");
  }
  // The lens has no way to answer "no value", so a null body throws, unlike the adapters'
  // `fromJson`, which gives an empty optional for it.
  EXPECT_THROW(OstrevaneApiError::lens().invoke("null"), util::JsonNullValueException);
  EXPECT_THROW(OstrevaneApiError::lens().invoke("[]"), util::JsonDataException);
}

TEST(ServiceRecordsJson, CountsAndDurations) {
  const TestCountParam count("a", 1, 0, 2);
  EXPECT_EQ(CoreJson.asFormatString(count),
            R"({"label":"a","successful":1,"failed":0,"skipped":2})");
  EXPECT_EQ(count.toString(), "TestCountParam(label=a, successful=1, failed=0, skipped=2)");
  EXPECT_EQ(readFailure<TestCountParam>(R"({"label":"a"})"),
            "The following properties were null: successful, failed, skipped (at path $)");

  // The counts are signed 64-bit numbers without a range check: -1 and the largest value,
  // 9223372036854775807, both survive writing and reading back exactly.
  const TestCountsParam counts({count, TestCountParam("b", -1, 9223372036854775807, 0)});
  const std::string countsJson =
      R"({"counts":[{"label":"a","successful":1,"failed":0,"skipped":2},)"
      R"({"label":"b","successful":-1,"failed":9223372036854775807,"skipped":0}]})";
  EXPECT_EQ(CoreJson.asFormatString(counts), countsJson);
  EXPECT_EQ(CoreJson.asA<TestCountsParam>(countsJson), counts);
  EXPECT_EQ(counts.toString(),
            "TestCountsParam(counts=[TestCountParam(label=a, successful=1, failed=0, skipped=2), "
            "TestCountParam(label=b, successful=-1, failed=9223372036854775807, skipped=0)])");
  // The faulty element is the first, at index 0, but the path says [1]: the missing members are
  // noticed once the element has been read to its end, when the path has already moved on.
  EXPECT_EQ(readFailure<TestCountsParam>(R"({"counts":[{"label":"a","successful":1}]})"),
            "The following properties were null: failed, skipped (at path $.counts[1])");

  // A number may arrive as a quoted string, so "7" reads as 7, and the unknown array before it is
  // skipped.
  EXPECT_EQ(CoreJson.asA<TestDurationParam>(R"({"label":"x","extra":[1,2],"duration":"7"})"),
            TestDurationParam("x", 7));
  // An empty list is a value of its own, written as [] and not left out like an empty optional.
  EXPECT_EQ(CoreJson.asA<TestCountsParam>(R"({"counts":[]})"), TestCountsParam({}));
  EXPECT_EQ(CoreJson.asFormatString(TestCountsParam({})), R"({"counts":[]})");
  EXPECT_EQ(CoreJson.asFormatString(TestDurationsParam({})), R"({"durations":[]})");
  EXPECT_EQ(TestDurationsParam({TestDurationParam("x", 7)}).toString(),
            "TestDurationsParam(durations=[TestDurationParam(label=x, duration=7)])");
}

TEST(ServiceRecordsJson, CustomerParamsEmbedTheDescriptors) {
  // Parsed from upper case on purpose: the identifier is written in lower case, both in the JSON
  // and in `toString`.
  const auto customer = port::CustomerId::parse("123E4567-E89B-12D3-A456-426614174000");
  const BuildParam build(customer, sampleBuild());
  const std::string buildJson =
      R"({"customer":"123e4567-e89b-12d3-a456-426614174000",)"
      R"("build":{"orgId":"o","projectId":"p","moduleId":"m","buildId":"1"}})";
  EXPECT_EQ(CoreJson.asFormatString(build), buildJson);
  EXPECT_EQ(CoreJson.asA<BuildParam>(buildJson), build);
  EXPECT_EQ(build.toString(),
            "BuildParam(customer=123e4567-e89b-12d3-a456-426614174000, "
            "build=BuildDescriptor(orgId=o, projectId=p, moduleId=m, buildId=1))");

  const ModuleSummaryParam summary(
      customer,
      ModuleDescriptor(port::OrgId::of("o"), port::ProjectId::of("p"), port::ModuleId::of("m")));
  const std::string summaryJson = R"({"customer":"123e4567-e89b-12d3-a456-426614174000",)"
                                  R"("module":{"orgId":"o","projectId":"p","moduleId":"m"}})";
  EXPECT_EQ(CoreJson.asFormatString(summary), summaryJson);
  EXPECT_EQ(CoreJson.asA<ModuleSummaryParam>(summaryJson), summary);
  // A failure inside the nested descriptor carries the path of that object, $.module, and names
  // only the descriptor's own members.
  EXPECT_EQ(readFailure<ModuleSummaryParam>(R"({"customer":"123e4567-e89b-12d3-a456-426614174000",)"
                                            R"("module":{"orgId":"o"}})"),
            "The following properties were null: projectId, moduleId (at path $.module)");
}

TEST(StatisticTypeJson, ReadsAndWritesTheConstantNamesExactly) {
  EXPECT_EQ(CoreJson.asA<StatisticType>(R"("Stage")"), StatisticType::Stage);
  // Building the list from `kStatisticTypes` also fixes the order of the constants, which the
  // failure messages below repeat.
  EXPECT_EQ(CoreJson.asFormatString(
                std::vector<StatisticType>(kStatisticTypes.begin(), kStatisticTypes.end())),
            R"(["Test","Stage","Ostrevane"])");
  // Names match by exact case, so "test" is not taken for Test.
  EXPECT_EQ(readFailure<StatisticType>(R"("test")"),
            "Expected one of [Test, Stage, Ostrevane] but was test at path $");
  // The number 3 is quoted by its text like a wrong name. It stands at index 1, but the path shows
  // [2] because the element has been consumed by then.
  EXPECT_EQ(readFailure<std::vector<StatisticType>>(R"(["Test",3])"),
            "Expected one of [Test, Stage, Ostrevane] but was 3 at path $[2]");
}

TEST(ServiceRecordsJson, ANullDocumentReadsAsNoValue) {
  // `fromJson` on the adapter gives an empty optional for a null document, which differs from a
  // record whose members are null. Each record type is listed because each has to keep this rule.
  EXPECT_EQ(CoreJson.adapterFor<TestCountParam>().fromJson("null"), std::nullopt);
  EXPECT_EQ(CoreJson.adapterFor<TestCountsParam>().fromJson("null"), std::nullopt);
  EXPECT_EQ(CoreJson.adapterFor<TestDurationParam>().fromJson("null"), std::nullopt);
  EXPECT_EQ(CoreJson.adapterFor<TestDurationsParam>().fromJson("null"), std::nullopt);
  // The blanks around null are deliberate: whitespace outside the value must not change the
  // outcome.
  EXPECT_EQ(CoreJson.adapterFor<BuildParam>().fromJson(" null "), std::nullopt);
  EXPECT_EQ(CoreJson.adapterFor<ModuleSummaryParam>().fromJson("null"), std::nullopt);
  EXPECT_EQ(CoreJson.adapterFor<AuditEventEnvelope>().fromJson("null"), std::nullopt);
  EXPECT_EQ(CoreJson.adapterFor<StatisticType>().fromJson("null"), std::nullopt);
  EXPECT_EQ(CoreJson.adapterFor<BuildDescriptor>().fromJson("null"), std::nullopt);
  EXPECT_EQ(CoreJson.adapterFor<CommitUser>().fromJson("null"), std::nullopt);
  EXPECT_EQ(CoreJson.adapterFor<CommitPusher>().fromJson("null"), std::nullopt);
  EXPECT_EQ(CoreJson.adapterFor<OstrevaneApiError>().fromJson("null"), std::nullopt);
}

TEST(AuditEventEnvelopeJson, IsWrittenButNeverRead) {
  // 1700000000120 milliseconds is 2023-11-14T22:13:20 plus 120 ms, which shows that the fraction
  // is kept when the instant is written.
  const AuditEventEnvelope envelope(
      "login", "security", util::Instant::ofEpochMilli(1700000000120),
      AuditedEvent(util::JsonObject{{"user", "ada"}, {"attempts", 2}}));
  EXPECT_EQ(CoreJson.asFormatString(envelope),
            R"({"name":"login","category":"security","timestamp":"2023-11-14T22:13:20.120Z",)"
            R"("event":{"user":"ada","attempts":2}})");
  EXPECT_EQ(envelope.toString(),
            "AuditEventEnvelope(name=login, category=security, timestamp=2023-11-14T22:13:20.120Z, "
            R"(event={"user":"ada","attempts":2}))");

  // The timestamp has no fraction and is still accepted, so the event is the only member reported.
  EXPECT_EQ(readFailure<AuditEventEnvelope>(
                R"({"name":"login","category":"security","timestamp":"2023-11-14T22:13:20Z"})"),
            "The following properties were null: event (at path $)");
  // The event comes first in the document but last in the message: missing members are listed in
  // the record's order, not the order of the text.
  EXPECT_EQ(readFailure<AuditEventEnvelope>(R"({"event":null,"name":"n"})"),
            "The following properties were null: category, timestamp, event (at path $)");
  // Even a complete document is refused because of its event. Only the fact of a failure is
  // checked, so the message may change freely.
  EXPECT_NE(readFailure<AuditEventEnvelope>(
                R"({"name":"n","category":"c","timestamp":"2023-11-14T22:13:20Z","event":{}})"),
            "<read>");
}

}  // namespace
}  // namespace ostrevane::core

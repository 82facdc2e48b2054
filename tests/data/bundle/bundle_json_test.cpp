/*
 * Pins down the JSON form of BundleMetadata in both directions. Writing is compared with exact
 * strings, so member order, escaping and the absence of whitespace all count, while reading is
 * shown to be more lenient about order, unknown members and nulls. Input without required members
 * must fail with a message that names them and the path. A last test draws random bundle locations
 * and checks their UUID bits, text round trip and distinctness.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "adapter/production_randoms.hpp"
#include "data/bundle/bundle_metadata.hpp"
#include "util/json_codec.hpp"
#include "util/json_exception.hpp"

namespace ostrevane::data {
namespace {

using util::CoreJson;

const std::string kEvents = "0b6e0c52-3c8e-4d7a-9f21-5a1b8f3d7e10";
const std::string kReport = "5c2d9e8a-1f4b-4c6d-8e7f-90a1b2c3d4e5";
const std::string kReportEvent = "9e8d7c6b-5a49-4382-b716-05f4e3d2c1b0";

// The name holds quotes and the path holds backslashes, so that a round trip also exercises JSON
// escaping.
BundleMetadata oneFile() {
  return BundleMetadata{
      BundleLocation::parse(kEvents),
      {BundleFile{DataEventId::parse(kReportEvent), BundleLocation::parse(kReport),
                  "report \"x\".xml", "C:\\work\\report.xml", "application/xml"}}};
}

const std::string kOneFileJson =
    "{\"events\":\"" + kEvents + "\",\"files\":[{\"relatedTo\":\"" + kReportEvent +
    "\",\"location\":\"" + kReport +
    "\",\"name\":\"report \\\"x\\\".xml\",\"path\":\"C:\\\\work\\\\report.xml\","
    "\"contentType\":\"application/xml\"}]}";

TEST(BundleJson, WritesCompactMembersInOrder) {
  EXPECT_EQ(CoreJson.asFormatString(oneFile()), kOneFileJson);
  // An empty file list is still written, as "files":[], and not left out.
  EXPECT_EQ(CoreJson.asCompactJsonString(
                CoreJson.asJsonObject(BundleMetadata{BundleLocation::parse(kEvents)})),
            "{\"events\":\"" + kEvents + "\",\"files\":[]}");
  EXPECT_EQ(CoreJson.asA<BundleMetadata>(kOneFileJson), oneFile());
}

TEST(BundleJson, ReadsWhatTheRecordsAllow) {
  const BundleMetadata eventsOnly{BundleLocation::parse(kEvents)};
  // An absent or null list reads as empty, and a null element is dropped instead of becoming a
  // file. The last row has upper-case hex digits after the first group, yet equals the lower-case
  // location because UUID values are compared, not text.
  const struct {
    std::string json;
    BundleMetadata expected;
  } cases[] = {
      {"{\"events\":\"" + kEvents + "\"}", eventsOnly},
      {"{\"events\":\"" + kEvents + "\",\"files\":null}", eventsOnly},
      {"{\"files\":[],\"other\":{\"a\":[1,2]},\"events\":\"" + kEvents + "\"}", eventsOnly},
      {"{\"events\":\"" + kEvents + "\",\"files\":[null]}", eventsOnly},
      {"{\"events\":\"" + kEvents.substr(0, 8) + "-3C8E-4D7A-9F21-5A1B8F3D7E10\"}", eventsOnly},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CoreJson.asA<BundleMetadata>(c.json), c.expected) << c.json;
  }
}

TEST(BundleJson, NamesTheMissingMembers) {
  // An explicit null counts as missing, just like an absent member, and the names follow the
  // record's order rather than that of the input. In the last row name is present and so not
  // listed; the path for this first element reads $.files[1].
  const struct {
    std::string json;
    std::string message;
  } cases[] = {
      {"{}", "The following properties were null: events (at path $)"},
      {"{\"events\":null,\"files\":[]}", "The following properties were null: events (at path $)"},
      {"{\"events\":\"" + kEvents + "\",\"files\":[{\"name\":\"n\",\"location\":null}]}",
       "The following properties were null: relatedTo, location, path, contentType (at path "
       "$.files[1])"},
  };
  for (const auto& c : cases) {
    try {
      (void)CoreJson.asA<BundleMetadata>(c.json);
      // Non-fatal, so the remaining rows still run.
      ADD_FAILURE() << "read " << c.json;
    } catch (const util::JsonDataException& error) {
      EXPECT_EQ(error.what(), c.message) << c.json;
    }
  }
  EXPECT_THROW((void)CoreJson.asA<BundleMetadata>("{\"events\":\"not-a-uuid\"}"), InvalidArgument);
}

TEST(BundleLocation, RandomDrawsFreshVersionFourUuids) {
  adapter::ProductionRandoms randoms;
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const BundleLocation location = BundleLocation::random(randoms);
    EXPECT_EQ(location.value().version(), 4);
    // The top two bits of byte 8 hold the UUID variant and must be binary 10. A byte of 0x9f, for
    // example, shifted right by 6 gives 2.
    EXPECT_EQ(location.value().bytes()[8] >> 6, 2);
    const std::string text = location.toString();
    EXPECT_EQ(BundleLocation::parse(text), location);
    seen.insert(text);
  }
  // The set drops duplicates, so 100 entries mean that no draw was repeated.
  EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
}  // namespace ostrevane::data

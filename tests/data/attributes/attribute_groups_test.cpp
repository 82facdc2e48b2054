/*
 * Checks the attribute groups and the table of attribute keys against the flat text maps they
 * produce. A group writes its present fields into a map under fixed key names, and the keys read
 * typed values back from such a map, falling back to defaults or raising a failure that carries
 * its cause. The key names and their order are compared literally, since they form the stored
 * format.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/attributes/collector_attributes.hpp"
#include "data/attributes/data_event_attribute_keys.hpp"
#include "data/attributes/git_attributes.hpp"
#include "data/attributes/source_attributes.hpp"

namespace ostrevane::data::attributes {
namespace {

using Entries = std::vector<AttributeEntry>;

// Copies the entries in iteration order. Comparing two maps directly would not do, because map
// equality ignores order.
Entries entries(const AttributeMap& map) { return {map.begin(), map.end()}; }

TEST(AttributeGroupsTest, MapsHoldPresentFieldsInFieldOrder) {
  EXPECT_EQ(entries(CollectorAttributes(DataEventCollectorId::of("junit")).toAttributeMap()),
            (Entries{{"collector.id", "junit"}}));
  // The avatar address is not given, so the map has no entry for it, not even an empty one. The
  // next check supplies it and gets it last.
  EXPECT_EQ(entries(GitAttributes(port::Uri::of("https://api.github.com"),
                                  port::Uri::of("https://github.com"))
                        .toAttributeMap()),
            (Entries{{"git.baseApiUrl", "https://api.github.com"},
                     {"git.basePublicUrl", "https://github.com"}}));
  EXPECT_EQ(entries(GitAttributes(port::Uri::of("https://api"), port::Uri::of("https://pub"),
                                  port::Uri::of("https://avatars"))
                        .toAttributeMap()),
            (Entries{{"git.baseApiUrl", "https://api"},
                     {"git.basePublicUrl", "https://pub"},
                     {"git.baseAvatarUrl", "https://avatars"}}));
  EXPECT_EQ(entries(SourceAttributes(DataEventSourceType::gitHubAction(),
                                     port::Uri::of("https://github.com/o/r/actions/runs/1"))
                        .toAttributeMap()),
            (Entries{{"source.type", "GitHubAction"},
                     {"source.url", "https://github.com/o/r/actions/runs/1"}}));
}

TEST(AttributeGroupsTest, KeysReadTheirValuesBack) {
  AttributeMap map =
      CollectorAttributes(DataEventCollectorId::of("dart"), "x.json").toAttributeMap();
  // The key gives back the typed identifier, not its raw text.
  EXPECT_EQ(CollectorAttributes::ID.read(map), DataEventCollectorId::of("dart"));
  EXPECT_EQ(CollectorAttributes::SOURCE.read(map), "x.json");
  try {
    (void)SourceAttributes::TYPE.read(AttributeMap{{"source.type", ""}});
    FAIL() << "no failure";
  } catch (const AttributeReadFailure& failure) {
    EXPECT_STREQ(failure.what(), "attribute 'source.type' must be string");
    // The cause is held as an exception pointer, so rethrowing it is the way to look at its type
    // and message. A cause of another type would escape and fail the test.
    try {
      std::rethrow_exception(failure.cause());
    } catch (const InvalidArgument& cause) {
      // The outer failure says only that the attribute has the wrong form. The rule that was
      // broken, a minimum length that "" does not meet, appears in the cause.
      EXPECT_STREQ(cause.what(),
                   "ostrevane.data.attributes.DataEventSourceType: ostrevane.core.InvalidArgument "
                   "Validation failed for: MinLength(\"\")");
    }
  }
}

TEST(AttributeGroupsTest, EqualityOverFields) {
  CollectorAttributes a(DataEventCollectorId::of("junit"), "s");
  CollectorAttributes b(DataEventCollectorId::of("junit"), "s");
  CollectorAttributes noSource(DataEventCollectorId::of("junit"));
  EXPECT_EQ(a, b);
  EXPECT_EQ(hashValue(a), hashValue(b));
  // An absent source is different from a present one, so the optional field counts in equality.
  EXPECT_NE(a, noSource);
  SourceAttributes withUrl(DataEventSourceType::cli(), port::Uri::of("https://x"));
  EXPECT_NE(withUrl, SourceAttributes(DataEventSourceType::cli()));
  // The named constant and a value built from the text "CLI" must be interchangeable.
  EXPECT_EQ(withUrl, SourceAttributes(DataEventSourceType::of("CLI"), port::Uri::of("https://x")));
}

TEST(AttributesTest, BuildsAMapFromInjections) {
  using Keys = DataEventAttributeKeys;
  EXPECT_TRUE(attributes({}).empty());
  // Four injections give three entries. Two added files become indexed keys, one removed file uses
  // the plain key without [0], and the empty optional and the empty list add nothing. Entries
  // follow the order of the injections.
  EXPECT_EQ(entries(attributes(
                {Keys::COMMIT_ADDED_FILES.of({"a", "b"}), Keys::COMMIT_URL.of(std::nullopt),
                 Keys::COMMIT_REMOVED_FILES.of({"c"}), Keys::COMMIT_MODIFIED_FILES.of({})})),
            (Entries{{"commit.files.added[0]", "a"},
                     {"commit.files.added[1]", "b"},
                     {"commit.files.removed", "c"}}));
}

TEST(KeyTableTest, DefaultsOfDefaultedAndListKeys) {
  using Keys = DataEventAttributeKeys;
  const AttributeMap empty;
  // Nothing is stored, so these values come from the keys themselves; none of these reads may fail
  // on an empty map.
  EXPECT_EQ(Keys::DURATION.read(empty), 0);
  EXPECT_EQ(Keys::FILE_CATEGORY.read(empty), FileCategory::event);
  EXPECT_EQ(Keys::BUILD_STAGE_CATEGORY.read(empty), BuildStageCategory::phase);
  EXPECT_EQ(Keys::COMMIT_REMOVED_FILES.read(empty), std::vector<std::string>{});
  // These words describe the stored form. A failed read uses the same vocabulary, as in "must be
  // array".
  EXPECT_EQ(Keys::COMMIT_ADDED_FILES.description(), "array");
  EXPECT_EQ(Keys::METRIC_VALUE.description(), "number");
  EXPECT_EQ(Keys::COMMIT_SHA.description(), "string");
  EXPECT_EQ(Keys::BUILD_STAGE_STARTED_AT.description(), "integer");
}

}  // namespace
}  // namespace ostrevane::data::attributes

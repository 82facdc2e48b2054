/*
 * Checks how a JSON configuration file becomes an `OstrevaneConfig` and how that value is written
 * back as text. Most cases pass a JSON text through `parsed`, which stores it in a temporary file
 * and loads it by name, and then compare the whole value or the error raised. The lookup of the
 * default file depends on the working directory, so that test first moves into a directory of its
 * own. The `describe` checks cover the defaults, the member order and the hiding of the token.
 */
#include "cli/config/ostrevane_config.hpp"

#include <gtest/gtest.h>

#include "support/scoped_environment.hpp"
#include "support/temp_dir.hpp"
#include "util/json_exception.hpp"

namespace ostrevane::cli::config {
namespace {

using testing::ScopedCurrentDirectory;
using testing::TempDir;

// The temporary directory lives only for this call, so the returned value must hold everything it
// read. An error from the loader passes through to the caller.
OstrevaneConfig parsed(const std::string& text) {
  TempDir dir;
  return OstrevaneConfig::loadOstrevaneConfig(dir.write("c.json", text).string());
}

// Pins the exact layout: four spaces per level, an empty list on one line and no newline at the
// end. Collectors that are not set by default have no entry.
const char* const kDefaultDescription =
    "{\n"
    "    \"collect\": {\n"
    "        \"junit\": {\n"
    "            \"enabled\": true,\n"
    "            \"include\": [\n"
    "                \"**/TEST-*.xml\"\n"
    "            ],\n"
    "            \"exclude\": []\n"
    "        },\n"
    "        \"events\": {\n"
    "            \"enabled\": true,\n"
    "            \"include\": [\n"
    "                \"**/ostrevane-*-events.ndjson\"\n"
    "            ],\n"
    "            \"exclude\": []\n"
    "        }\n"
    "    }\n"
    "}";

TEST(OstrevaneConfigTest, DefaultsAndWhereTheFileComesFrom) {
  TempDir dir;
  // Declared after `dir` and so destroyed before it, which restores the old working directory
  // while this one still exists.
  ScopedCurrentDirectory cwd(dir.path());  // the loader looks for "./ostrevane.json" there
  OstrevaneConfig none = OstrevaneConfig::loadOstrevaneConfig(std::nullopt);
  EXPECT_EQ(none, OstrevaneConfig{});
  EXPECT_EQ(none.describe(), kDefaultDescription);
  // A path of nothing but blanks counts as no path, so it is not tried as a file name.
  EXPECT_EQ(OstrevaneConfig::loadOstrevaneConfig(" \t"), OstrevaneConfig{});

  dir.write("ostrevane.json", R"({"moduleId": "from-default-file"})");
  EXPECT_EQ(OstrevaneConfig::loadOstrevaneConfig(std::nullopt).moduleId, "from-default-file");
  EXPECT_EQ(OstrevaneConfig::loadOstrevaneConfig("").moduleId, "from-default-file");
  dir.write("other.json", R"({"moduleId": "other"})");
  // A relative name is resolved against the working directory, and the named file is used instead
  // of the default one that lies beside it.
  EXPECT_EQ(OstrevaneConfig::loadOstrevaneConfig("other.json").moduleId, "other");
  // A named file that is missing fails, even with ./ostrevane.json present.
  EXPECT_THROW(OstrevaneConfig::loadOstrevaneConfig("missing.json"), std::system_error);
}

TEST(OstrevaneConfigTest, ReadsMembersByTheNullAndDefaultRules) {
  struct Case {
    std::string text;
    OstrevaneConfig expected;
  };
  // Starts from the defaults and applies one change, so each case states only how its text departs
  // from them.
  auto with = [](auto change) {
    OstrevaneConfig config;
    change(config);
    return config;
  };
  // Null has two meanings here. `junit` is optional, so null switches it off, while `events` is a
  // plain member and keeps its defaults, as does a null `collect`.
  const Case cases[] = {
      {"{}", {}},
      {" {\"collect\": {}} ", {}},
      {"{\"collect\": null}", {}},
      {R"({"collect": {"junit": {}}})",
       with([](auto& c) { c.collect.junit = TestResultCollectorConfig{}; })},
      {R"({"collect": {"junit": null}})", with([](auto& c) { c.collect.junit.reset(); })},
      {R"({"collect": {"events": null}})", {}},
      {R"({"collect": {"events": {}}})", {}},
      {R"({"collect": {"events": {"enabled": null, "include": null, "exclude": ["a", null, 7]}}})",
       with([](auto& c) {
         // The nulls for `enabled` and `include` leave the defaults in place. Inside the list,
         // null is dropped and the number 7 becomes the text "7", so three elements give two.
         c.collect.events.exclude = {"a", "7"};
       })},
      {R"({"collect": {"dart": {"enabled": false, "include": ["**/*.json"]}}})", with([](auto& c) {
         // A given list replaces the default one and is not added to it; `exclude`, left out of
         // the text, stays empty.
         c.collect.dart = TestResultCollectorConfig{false, {"**/*.json"}, {}};
       })},
      {R"({"collect": {"files": {"include": ["a"], "exclude": ["b"]}}})", with([](auto& c) {
         c.collect.files = FileCollectorConfig{true, {"a"}, {"b"}};
       })},
      {R"({"collect": {"githubAction": {}}})",
       with([](auto& c) { c.collect.githubAction = GitHubActionCollectorConfig{}; })},
      {R"({"collect": {"githubAction": {"enabled": false, "token": "t0k3n"}}})", with([](auto& c) {
         c.collect.githubAction = GitHubActionCollectorConfig{false, "t0k3n"};
       })},
      {R"({"moduleId": 42, "buildId": "{{env.X}}"})", with([](auto& c) {
         // A number is accepted where text is expected, and the placeholder stays as written:
         // loading does not expand it.
         c.moduleId = "42";
         c.buildId = "{{env.X}}";
       })},
      {R"({"moduleId": null, "Collect": {"junit": null}, "x": {"deep": [1, {"y": null}]},
          "collect": {"junit": {"Enabled": "no", "enabled": true}, "extra": [[]]}})",
       with([](auto& c) { c.collect.junit = TestResultCollectorConfig{}; })},
  };
  // The last case shows that names are case-sensitive: "Collect" and "Enabled" are skipped like
  // other unknown members, whatever their values hold, so the "no" is not rejected as a bad
  // boolean.
  for (const auto& c : cases) {
    EXPECT_EQ(parsed(c.text), c.expected) << c.text;
  }
}

TEST(OstrevaneConfigTest, BadFilesFailWithTheReadersMessage) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"{", ""},
      {"{} {}", "JSON document was not fully consumed."},
      {"{} // comment", ""},
      {"{'moduleId': 'x'}", ""},
      {"[]", "BEGIN_ARRAY"},
      {R"({"collect": {"junit": {"enabled": "true"}}})", "$.collect.junit.enabled"},
      {R"({"collect": {"junit": {"include": "**/*.xml"}}})", "$.collect.junit.include"},
      {R"({"collect": {"junit": {"include": [true]}}})", "$.collect.junit.include[0]"},
  };
  for (const auto& [text, fragment] : cases) {
    try {
      parsed(text);
      // Reached only if the text was accepted. An exception of another type leaves the test body
      // and fails the test too.
      ADD_FAILURE() << text;
    } catch (const ostrevane::util::JsonException& error) {
      // Where a value has the wrong type, the message must name its place, list index included: in
      // `[true]` the bad element is `include[0]`.
      EXPECT_NE(std::string(error.what()).find(fragment), std::string::npos)
          << text << " -> " << error.what();
    }
  }
  // A null member is tolerated, but a document that is null as a whole has no configuration to
  // give and raises its own exception type.
  EXPECT_THROW(parsed("null"), ostrevane::util::JsonNullValueException);
  TempDir dir;
  // The path exists but cannot be read as a file, so this is a system error and not a JSON one.
  EXPECT_THROW(OstrevaneConfig::loadOstrevaneConfig(dir.path().string()), std::system_error);
}

TEST(OstrevaneConfigTest, DescribeWritesDeclarationOrderAndMasksTheToken) {
  // The text names `githubAction` before `files` and `collect` before `buildId`, the reverse of
  // the order checked below, so output that followed the input would fail.
  OstrevaneConfig config = parsed(
      R"({"collect": {"githubAction": {"token": "s3cr3t-token"}, "files": {"exclude": ["x"]}}, "buildId": "b"})");
  std::string text = config.describe();
  // Searches the whole text, so the token may not appear under any other member either.
  EXPECT_EQ(text.find("s3cr3t-token"), std::string::npos);
  EXPECT_NE(text.find("\"token\": \"***\""), std::string::npos);
  EXPECT_LT(text.find("\"buildId\""), text.find("\"collect\""));
  EXPECT_LT(text.find("\"files\""), text.find("\"events\""));
  EXPECT_LT(text.find("\"events\""), text.find("\"githubAction\""));
  // Members without a value are left out entirely, not written as null.
  EXPECT_EQ(text.find("moduleId"), std::string::npos);
  EXPECT_EQ(text.find("dart"), std::string::npos);

  // Without a token there is no masked line either, so the mask also tells a reader that a token
  // was set.
  EXPECT_NE(parsed(R"({"collect": {"githubAction": {}}})")
                .describe()
                .find("        \"githubAction\": {\n"
                      "            \"enabled\": true\n"
                      "        }\n"),
            std::string::npos);
}

}  // namespace
}  // namespace ostrevane::cli::config

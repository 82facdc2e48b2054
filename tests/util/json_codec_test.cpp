/*
 * Exercises the two codecs, CoreJson and OstrevaneCliJson, from JSON text to typed values and
 * back. The local records describe their members through jsonMembers, which drives both reading
 * and writing; other tests use generic JSON values, port value types and instants. Failures are
 * compared by their full message, because the path and the order of checks are part of the
 * behaviour.
 */
#include "util/json_codec.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "port/customer_id.hpp"
#include "port/data_event_size.hpp"
#include "port/org_id.hpp"
#include "port/submitter.hpp"

namespace ostrevane::util {
namespace {

// name and include must be present, while the two optional members may be missing. The order in
// jsonMembers is the order in which members are written.
struct Config {
  std::string name;
  std::vector<std::string> include;
  std::optional<std::vector<std::string>> exclude;
  std::optional<port::Uri> build;
  static constexpr auto jsonMembers() {
    return std::tuple{member("name", &Config::name), member("include", &Config::include),
                      member("exclude", &Config::exclude), member("build", &Config::build)};
  }
};

// Nests Config once as a required and once as an optional member, so that indentation and omission
// are seen one level down.
struct Outer {
  Config junit;
  std::optional<Config> dart;
  static constexpr auto jsonMembers() {
    return std::tuple{member("junit", &Outer::junit), member("dart", &Outer::dart)};
  }
};

// Returns the message of the failure, or a fixed text that matches no expected message. It reads
// through OstrevaneCliJson, so the messages checked with it come from that codec.
template <class T>
std::string failureOf(std::string_view json) {
  try {
    OstrevaneCliJson.asA<T>(json);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no failure";
}

TEST(JsonCodecTest, WholeTextRules) {
  EXPECT_EQ(CoreJson.asA<Config>(" \n{\"name\": \"a\", \"include\": []}\r\n\t ").name, "a");
  // A complete first value is not enough: a second value, or a stray closing bracket, after it is
  // refused.
  EXPECT_EQ(failureOf<Config>(R"({"name": "a", "include": []} {"name": "b"})"),
            "JSON document was not fully consumed.");
  EXPECT_EQ(failureOf<Config>(R"({"name": "a", "include": []}])"),
            "JSON document was not fully consumed.");
  EXPECT_EQ(failureOf<Config>(""), "End of input at path $");
  // Byte 29 is the first slash. The path still names include, the last member read, because no new
  // name has begun.
  EXPECT_EQ(failureOf<Config>(R"({"name": "a", "include": [], // note
})"),
            "Malformed JSON (syntax error at byte 29) at path $.include");
  try {
    // A top-level null has its own exception with an empty message. The adapter below returns an
    // empty optional for the same text, so the throw belongs to asA.
    CoreJson.asA<Config>(" null ");
    FAIL() << "no failure";
  } catch (const JsonNullValueException& e) {
    EXPECT_STREQ(e.what(), "");
  }
  // Trailing text is reported in preference to the null, so the end of the document is checked
  // before the value is judged.
  EXPECT_EQ(failureOf<Config>("null x"), "JSON document was not fully consumed.");
  EXPECT_FALSE(CoreJson.adapterFor<Config>().fromJson("null").has_value());
}

TEST(JsonCodecTest, PrettyFormOfARecordWithEmptyListsAndNestedObjects) {
  // The first Config leaves out build and the second leaves out exclude. Absent optionals produce
  // no member at all, whereas an empty list is written as [] on one line.
  const Outer outer{Config{"j", {}, std::vector<std::string>{"a", "b"}, std::nullopt},
                    Config{"d", {"**/x"}, std::nullopt, port::Uri::of("https://h/p")}};
  EXPECT_EQ(OstrevaneCliJson.asPrettyJsonString(OstrevaneCliJson.asJsonObject(outer)),
            "{\n"
            "    \"junit\": {\n"
            "        \"name\": \"j\",\n"
            "        \"include\": [],\n"
            "        \"exclude\": [\n"
            "            \"a\",\n"
            "            \"b\"\n"
            "        ]\n"
            "    },\n"
            "    \"dart\": {\n"
            "        \"name\": \"d\",\n"
            "        \"include\": [\n"
            "            \"**/x\"\n"
            "        ],\n"
            "        \"build\": \"https://h/p\"\n"
            "    }\n"
            "}");
}

TEST(JsonCodecTest, GenericValuesKeepOrderAndReadNumbersAsDoubles) {
  // The null member n counts towards the size and shows in displayText, but is dropped from the
  // written JSON. The null inside the array is written.
  const JsonObject map = OstrevaneCliJson.asA<JsonObject>(
      R"({"z": 1, "a": [true, null, "x", 2.5], "m": {"k": -3}, "n": null})");
  ASSERT_EQ(map.size(), 4u);
  EXPECT_EQ(map.begin()->first, "z");
  EXPECT_TRUE(map.find("z")->isDouble());
  EXPECT_EQ(map.find("z")->asDouble(), 1.0);
  EXPECT_EQ(OstrevaneCliJson.asFormatString(map),
            R"({"z":1.0,"a":[true,null,"x",2.5],"m":{"k":-3.0}})");
  EXPECT_EQ(displayText(map), "{z=1.0, a=[true, null, x, 2.5], m={k=-3.0}, n=null}");
  // The message shows both values, so the second one has been read in full before the repeat is
  // reported. The first prints as 1.0 because generic numbers are doubles.
  EXPECT_EQ(failureOf<JsonObject>(R"({"a": 1, "b": 2, "a": {"b": "c"}})"),
            "Map key 'a' has multiple values at path $.a: 1.0 and {b=c}");
  EXPECT_EQ(failureOf<JsonObject>(R"([1])"), "Expected BEGIN_OBJECT but was BEGIN_ARRAY at path $");
  EXPECT_EQ(OstrevaneCliJson.asA<JsonValue>(R"("x")"), JsonValue("x"));
}

TEST(JsonCodecTest, RepeatedKeysInLargeGenericObjectsAreFound) {
  std::string json = "{";
  for (int i = 0; i < 1000; ++i) {
    json += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
  }
  // The loop leaves a trailing comma, which this member completes. It repeats a key from the
  // middle of 1000, so comparing with the neighbouring or first key would not find it.
  json += "\"k500\": true}";
  EXPECT_EQ(failureOf<JsonObject>(json),
            "Map key 'k500' has multiple values at path $.k500: 500.0 and true");
}

TEST(JsonCodecTest, TreesKeepIntegersApartFromDoubles) {
  // A tree built from 64-bit integers holds integers, unlike one parsed from text, whose numbers
  // are doubles. That is why doubles below are written as 1.0 and not 1.
  const JsonValue tree = CoreJson.asJsonObject(std::vector<std::int64_t>{1, -2});
  ASSERT_TRUE(tree.isArray());
  EXPECT_TRUE(tree.asArray()[0].isInt());
  EXPECT_EQ(CoreJson.asCompactJsonString(CoreJson.asJsonObject(std::vector<double>{1, 0.25})),
            "[1.0,0.25]");
  // Named rather than a temporary: g++ 12 at -O2 with ASan warns (falsely) that the empty
  // optional's string may be read uninitialised.
  const std::optional<std::string> absent = std::nullopt;
  // At the top level an empty optional has to produce some text, so it is written as null instead
  // of being left out.
  EXPECT_EQ(CoreJson.asFormatString(absent), "null");
}

TEST(JsonCodecTest, ValueTypesAreTextExceptTheSize) {
  EXPECT_EQ(CoreJson.asFormatString(port::DataEventSize::of(42)), "42");
  // Reading is more lenient than writing: a size is written as a number but also read from a
  // string, and an OrgId is written as a string but also read from the number 12.
  EXPECT_EQ(CoreJson.asA<port::DataEventSize>("\"42\"").value(), 42);
  EXPECT_EQ(CoreJson.asFormatString(port::OrgId::of("org")), "\"org\"");
  EXPECT_EQ(CoreJson.asA<port::OrgId>("12").value(), "12");
  const auto submitter = CoreJson.asA<port::Submitter>(R"("user:someone")");
  EXPECT_EQ(CoreJson.asFormatString(submitter), "\"user:someone\"");
  const auto customer = CoreJson.asA<port::CustomerId>(R"("6F1C7B5E-7D3A-4B8E-9C1D-2E3F4A5B6C7D")");
  // Hex letters given in upper case come back in lower case, so this text does not round trip byte
  // for byte.
  EXPECT_EQ(CoreJson.asFormatString(customer), "\"6f1c7b5e-7d3a-4b8e-9c1d-2e3f4a5b6c7d\"");
  // An empty string is valid JSON but no valid OrgId, so the error is InvalidArgument. An object
  // fails earlier, as a wrong token, and its message carries the path.
  EXPECT_THROW(CoreJson.asA<port::OrgId>(R"("")"), InvalidArgument);
  EXPECT_EQ(failureOf<port::OrgId>("{}"), "Expected a string but was BEGIN_OBJECT at path $");
}

TEST(JsonCodecTest, InstantsAreWrittenWithZeroThreeSixOrNineFractionalDigits) {
  struct Case {
    std::int32_t nano;
    const char* text;
  };
  // The fraction takes the smallest group of three digits that loses nothing: 120,500,000 needs
  // six digits, and 1 needs nine.
  const Case cases[] = {{0, "\"2024-05-06T07:08:09Z\""},
                        {120'000'000, "\"2024-05-06T07:08:09.120Z\""},
                        {120'500'000, "\"2024-05-06T07:08:09.120500Z\""},
                        {1, "\"2024-05-06T07:08:09.000000001Z\""}};
  const std::int64_t second = Instant::parse("2024-05-06T07:08:09Z").epochSecond();
  for (const Case& c : cases) {
    const Instant instant(second, c.nano);
    EXPECT_EQ(CoreJson.asFormatString(instant), c.text);
    EXPECT_EQ(CoreJson.asA<Instant>(c.text), instant);
  }
  EXPECT_THROW(CoreJson.asA<Instant>(R"("yesterday")"), InvalidArgument);
}

TEST(JsonCodecTest, UrisAndDecimalsRoundTripAsText) {
  const auto uri = CoreJson.asA<port::Uri>(R"("https://user@host:8443/a/b?q=1#f")");
  // The user part and the port are split off from the host, yet the whole text is written back
  // unchanged.
  EXPECT_EQ(uri.host(), "host");
  EXPECT_EQ(uri.port(), 8443);
  EXPECT_EQ(CoreJson.asFormatString(uri), R"("https://user@host:8443/a/b?q=1#f")");
  EXPECT_THROW(CoreJson.asA<port::Uri>(R"("http://h:99999999999/")"), InvalidArgument);

  // The literal digits are kept, so 1.50 has scale 2; going through a double would give 1.5. An
  // exponent is not kept: 1E+3 is written as 1000, in quotes.
  EXPECT_EQ(CoreJson.asA<port::Decimal>("1.50").toString(), "1.50");
  EXPECT_EQ(CoreJson.asA<port::Decimal>("\"1.50\"").scale(), 2);
  EXPECT_EQ(CoreJson.asFormatString(CoreJson.asA<port::Decimal>("1E+3")), "\"1000\"");
  EXPECT_THROW(CoreJson.asA<port::Decimal>("\"abc\""), NumberFormat);
}

TEST(JsonCodecTest, BothCodecsReadCoreTypesAlike) {
  // The unknown member holds an array, so skipping it must pass over a whole nested value.
  const std::string json = R"({"name": "n", "include": ["a"], "unknown": [1]})";
  EXPECT_EQ(CoreJson.asFormatString(CoreJson.asA<Config>(json)),
            OstrevaneCliJson.asFormatString(OstrevaneCliJson.asA<Config>(json)));
  EXPECT_EQ(CoreJson.kDefaultContentType, "application/json; charset=utf-8");
}

}  // namespace
}  // namespace ostrevane::util

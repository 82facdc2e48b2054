/*
 * Checks how JSON trees and strings are turned into text, and which calls JsonWriter refuses.
 * nestedTree() builds one shared sample through the writer, and the pretty and compact layouts are
 * both compared against it. Other tests build trees directly or call appendJsonString() to pin
 * down null handling, escaping and number formats. The last two cover the writer's call order and
 * its nesting limit.
 */
#include "util/json_text.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "util/json_reader.hpp"
#include "util/json_writer.hpp"

namespace ostrevane::util {
namespace {

// Covers the layout cases in one tree: empty and filled containers, objects inside arrays, and a
// null in both kinds of container. The null member "absent" appears in neither layout, while the
// null inside "list" is kept, as dropping it would shift the later elements.
JsonValue nestedTree() {
  JsonWriter w;
  w.beginObject();
  w.name("name");
  w.value("x");
  w.name("include");
  w.beginArray();
  w.endArray();
  w.name("nested");
  w.beginObject();
  w.name("a");
  w.beginObject();
  w.name("b");
  w.value(1);
  w.endObject();
  w.name("e");
  w.beginObject();
  w.endObject();
  w.endObject();
  w.name("absent");
  w.nullValue();
  w.name("list");
  w.beginArray();
  w.value(std::int64_t{-7});
  w.nullValue();
  w.beginObject();
  w.name("c");
  w.value(true);
  w.endObject();
  w.endArray();
  w.name("ratio");
  w.value(0.5);
  w.endObject();
  return w.take();
}

TEST(JsonTextTest, PrettyLayoutIndentsFourBlanksPerLevel) {
  EXPECT_EQ(toPrettyJson(nestedTree()),
            "{\n"
            "    \"name\": \"x\",\n"
            "    \"include\": [],\n"
            "    \"nested\": {\n"
            "        \"a\": {\n"
            "            \"b\": 1\n"
            "        },\n"
            "        \"e\": {}\n"
            "    },\n"
            "    \"list\": [\n"
            "        -7,\n"
            "        null,\n"
            "        {\n"
            "            \"c\": true\n"
            "        }\n"
            "    ],\n"
            "    \"ratio\": 0.5\n"
            "}");
}

TEST(JsonTextTest, CompactLayoutHasNoWhiteSpace) {
  EXPECT_EQ(toCompactJson(nestedTree()),
            R"({"name":"x","include":[],"nested":{"a":{"b":1},"e":{}},)"
            R"("list":[-7,null,{"c":true}],"ratio":0.5})");
}

TEST(JsonTextTest, NullMembersOfATreeAreLeftOut) {
  // Dropping "c" leaves "b" empty, but "b" itself stays as {}.
  const JsonValue tree = JsonObject{{"a", nullptr}, {"b", JsonObject{{"c", nullptr}}}};
  EXPECT_EQ(toCompactJson(tree), R"({"b":{}})");
  EXPECT_EQ(toPrettyJson(tree), "{\n    \"b\": {}\n}");
  // A null root has no member to leave out, so it is written as null.
  EXPECT_EQ(toPrettyJson(JsonValue()), "null");
  EXPECT_EQ(toPrettyJson(JsonArray{}), "[]");
}

TEST(JsonTextTest, StringsEscapeQuotesBackslashControlsAndLineSeparators) {
  std::string out;
  // The byte 0x7f, the slash and valid multi-byte text pass through unchanged; U+2028 and U+2029
  // are escaped although they are valid UTF-8.
  appendJsonString(
      out, "q\" b\\ \b\t\n\f\r \x01\x1f\x7f / \xc3\xa9 \xe2\x80\xa8\xe2\x80\xa9 \xf0\x9f\x98\x80");
  EXPECT_EQ(out,
            "\"q\\\" b\\\\ \\b\\t\\n\\f\\r \\u0001\\u001f\x7f / \xc3\xa9 \\u2028\\u2029 "
            "\xf0\x9f\x98\x80\"");
}

TEST(JsonTextTest, MalformedUtf8IsWrittenAsReplacementCharacters) {
  std::string out;
  // The literal is split because a hex escape takes every hex digit that follows, and "b" is one.
  // The cut-off sequence e2 80 yields a single replacement character, not one per byte.
  appendJsonString(out,
                   "a\xff"
                   "b\xe2\x80");
  EXPECT_EQ(out,
            "\"a\xef\xbf\xbd"
            "b\xef\xbf\xbd\"");
}

TEST(JsonTextTest, DoublesAreWrittenInTheJvmForm) {
  JsonValue tree(JsonArray{JsonValue(81.0), JsonValue(1e7),
                           JsonValue(std::numeric_limits<double>::denorm_min())});
  // A whole double keeps its ".0", and 1e7 is written with an exponent. The display form differs
  // only in the blank after each comma.
  EXPECT_EQ(toCompactJson(tree), "[81.0,1.0E7,4.9E-324]");
  EXPECT_EQ(displayText(tree), "[81.0, 1.0E7, 4.9E-324]");
}

TEST(JsonTextTest, WriterMisuseIsALogicError) {
  JsonWriter w;
  w.beginObject();
  // Inside an object a value needs a name first, an end call must match the open container, and
  // take() needs everything closed.
  EXPECT_THROW(w.value("no name"), std::logic_error);
  EXPECT_THROW(w.endArray(), std::logic_error);
  EXPECT_THROW(w.take(), std::logic_error);
  // A fresh writer is used because the first one would throw for the missing name, whatever the
  // number.
  JsonWriter numbers;
  EXPECT_THROW(numbers.value(std::numeric_limits<double>::infinity()), std::logic_error);
}

TEST(JsonTextTest, WriterNestsAsDeepAsTheReaderReadsAndNoDeeper) {
  // Deeper trees would overflow the stack when copied, written or destroyed.
  JsonWriter w;
  for (std::size_t i = 0; i < kMaxJsonDepth; ++i) {
    w.beginArray();
  }
  // An object is refused after arrays alone, so both kinds count towards the same limit.
  EXPECT_THROW(w.beginObject(), std::logic_error);
  // The refused call must leave no level behind: exactly kMaxJsonDepth closes make the tree
  // complete again.
  for (std::size_t i = 0; i < kMaxJsonDepth; ++i) {
    w.endArray();
  }
  const std::string text = toCompactJson(w.take());
  EXPECT_EQ(text, std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']'));
}

}  // namespace
}  // namespace ostrevane::util

/*
 * Drives a pull-style JSON reader through short documents and checks the values it returns, the
 * path it reports and the exact text of its failures. A reader is moved forward token by token: a
 * container is opened, names and values are taken in document order, and the container is closed.
 * The path follows that position, so one expected string checks both where the reader stands and
 * what it tells the user. Failures with a fixed message go through one parameterized table, while
 * number conversion, nesting depth, look-ahead and name selection have tests of their own. Calling
 * endDocument last proves that no input is left over.
 */
#include "util/json_reader.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "util/json_exception.hpp"

namespace ostrevane::util {
namespace {

// An opened object adds "." with no name yet, and an opened array adds the index of the element
// about to be read. Reading 1 in "a" therefore moves the path from $.a[0] to $.a[1], and closing
// the inner object moves it to $.a[2]. A member's value leaves the path unchanged: $.a[1].b stays
// until the next name or the end of the object.
TEST(JsonReaderTest, PathFollowsNamesAndCompletedElements) {
  JsonReader reader(R"({"a": [1, {"b": 2}], "c": 3})");
  // Seeded with the path before any read, so the twelve steps below give thirteen entries.
  std::vector<std::string> paths{reader.path()};
  auto step = [&](auto&& operation) {
    operation();
    paths.push_back(reader.path());
  };
  step([&] { reader.beginObject(); });
  step([&] { reader.nextName(); });
  step([&] { reader.beginArray(); });
  step([&] { reader.nextInt(); });
  step([&] { reader.beginObject(); });
  step([&] { reader.nextName(); });
  step([&] { reader.nextInt(); });
  step([&] { reader.endObject(); });
  step([&] { reader.endArray(); });
  step([&] { reader.nextName(); });
  step([&] { reader.nextInt(); });
  step([&] { reader.endObject(); });
  reader.endDocument();
  EXPECT_EQ(paths,
            (std::vector<std::string>{"$", "$.", "$.a", "$.a[0]", "$.a[1]", "$.a[1].", "$.a[1].b",
                                      "$.a[1].b", "$.a[2]", "$.a", "$.c", "$.c", "$"}));
}

// One row of the failure table. The name becomes part of the generated test's name, so it must be
// unique and made of letters and digits. The message is compared whole, including the path at its
// end. The json is a C string, so a row cannot hold a NUL byte.
struct FailureCase {
  const char* name;
  const char* json;
  std::function<void(JsonReader&)> read;
  const char* message;
};

// GoogleTest finds this by argument-dependent lookup and uses it when it prints a parameter.
// Without it the struct would be shown as raw bytes, since it has no stream operator.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// Leaves the reader in front of the first member's value, so that for {"x": 1} the next failure is
// reported at $.x. The name itself is dropped.
void enterMember(JsonReader& reader) {
  reader.beginObject();
  reader.nextName();
}

class JsonReaderFailureTest : public ::testing::TestWithParam<FailureCase> {};

// Compares the text alone. Which kind of exception is thrown is checked by the separate tests that
// name JsonDataException or JsonEncodingException.
TEST_P(JsonReaderFailureTest, FailsWithMessage) {
  const FailureCase& c = GetParam();
  // Built outside the try block, so even an empty text or a leading byte-order mark must be
  // accepted here and fail at the first read instead.
  JsonReader reader(c.json);
  try {
    c.read(reader);
    // Reached when the read returns normally; without it a row whose failure had vanished would
    // pass.
    FAIL() << "no failure";
  } catch (const JsonException& e) {
    EXPECT_EQ(std::string(e.what()), c.message);
  }
}

// The comma operator runs the reads in a lambda from left to right, and the last one is expected
// to throw. Mismatches name the token kind, but a number or string that cannot be converted is
// quoted as written: [false] gives BOOLEAN, 1.5 gives 1.5. Range rows sit one past the limit, such
// as 2147483648 for an int. Byte positions count from 0: in [1,] the bracket after the comma is
// byte 3, and in [1e99999999999999] the tenth exponent digit is byte 12.
INSTANTIATE_TEST_SUITE_P(
    Messages, JsonReaderFailureTest,
    ::testing::Values(
        FailureCase{"StringFromObject", R"({"x": {}})",
                    [](JsonReader& r) { enterMember(r), r.nextString(); },
                    "Expected a string but was BEGIN_OBJECT at path $.x"},
        FailureCase{"StringFromBoolean", R"({"x": true})",
                    [](JsonReader& r) { enterMember(r), r.nextString(); },
                    "Expected a string but was BOOLEAN at path $.x"},
        FailureCase{"BooleanFromNumber", R"({"x": 1})",
                    [](JsonReader& r) { enterMember(r), r.nextBoolean(); },
                    "Expected a boolean but was NUMBER at path $.x"},
        FailureCase{"ObjectFromString", R"("a")", [](JsonReader& r) { r.beginObject(); },
                    "Expected BEGIN_OBJECT but was STRING at path $"},
        FailureCase{"ArrayFromNull", R"({"x": null})",
                    [](JsonReader& r) { enterMember(r), r.beginArray(); },
                    "Expected BEGIN_ARRAY but was NULL at path $.x"},
        FailureCase{"NullFromString", R"(["a"])",
                    [](JsonReader& r) { r.beginArray(), r.nextNull(); },
                    "Expected null but was STRING at path $[0]"},
        FailureCase{"NameFromEnd", R"({})", [](JsonReader& r) { r.beginObject(), r.nextName(); },
                    "Expected a name but was END_OBJECT at path $."},
        FailureCase{"EndObjectFromName", R"({"a": 1})",
                    [](JsonReader& r) { r.beginObject(), r.endObject(); },
                    "Expected END_OBJECT but was NAME at path $."},
        FailureCase{"LongFromFraction", R"({"x": 1.5})",
                    [](JsonReader& r) { enterMember(r), r.nextLong(); },
                    "Expected a long but was 1.5 at path $.x"},
        FailureCase{"LongFromText", R"({"x": "seven"})",
                    [](JsonReader& r) { enterMember(r), r.nextLong(); },
                    "Expected a long but was seven at path $.x"},
        FailureCase{"LongBeyondRange", R"([9223372036854775808])",
                    [](JsonReader& r) { r.beginArray(), r.nextLong(); },
                    "Expected a long but was 9223372036854775808 at path $[0]"},
        FailureCase{"LongFromBoolean", R"([false])",
                    [](JsonReader& r) { r.beginArray(), r.nextLong(); },
                    "Expected a long but was BOOLEAN at path $[0]"},
        FailureCase{"IntBeyondRange", R"([1, 2147483648])",
                    [](JsonReader& r) { r.beginArray(), r.nextInt(), r.nextInt(); },
                    "Expected an int but was 2147483648 at path $[1]"},
        FailureCase{"IntFromHugeExponent", R"([1e30])",
                    [](JsonReader& r) { r.beginArray(), r.nextInt(); },
                    "Expected an int but was 1e30 at path $[0]"},
        FailureCase{"DoubleFromText", R"(["x"])",
                    [](JsonReader& r) { r.beginArray(), r.nextDouble(); },
                    "Expected a double but was x at path $[0]"},
        FailureCase{"DoubleFromInfinityText", R"(["-inf"])",
                    [](JsonReader& r) { r.beginArray(), r.nextDouble(); },
                    "Expected a double but was -inf at path $[0]"},
        FailureCase{"DoubleFromNaNText", R"(["-nan"])",
                    [](JsonReader& r) { r.beginArray(), r.nextDouble(); },
                    "Expected a double but was -nan at path $[0]"},
        FailureCase{"DoubleFromSignedInfinityText", R"({"x": "-Infinity"})",
                    [](JsonReader& r) { enterMember(r), r.nextDouble(); },
                    "Expected a double but was -Infinity at path $.x"},
        FailureCase{"DoubleOverflow", R"([-1e400])",
                    [](JsonReader& r) { r.beginArray(), r.nextDouble(); },
                    "JSON forbids NaN and infinities: -Infinity at path $[0]"},
        FailureCase{"SkipAtEnd", R"([])", [](JsonReader& r) { r.beginArray(), r.skipValue(); },
                    "Expected a value but was END_ARRAY at path $[0]"},
        FailureCase{"ReadPastDocument", R"(1)", [](JsonReader& r) { r.nextLong(), r.nextString(); },
                    "Expected a string but was END_DOCUMENT at path $"},
        FailureCase{"TrailingValue", R"({"a": 1} {"a": 2})",
                    [](JsonReader& r) { r.skipValue(), r.endDocument(); },
                    "JSON document was not fully consumed."},
        FailureCase{"TrailingGarbage", "[1]\n  x",
                    [](JsonReader& r) { r.skipValue(), r.endDocument(); },
                    "JSON document was not fully consumed."},
        FailureCase{"ValueNotRead", "[1]", [](JsonReader& r) { r.endDocument(); },
                    "JSON document was not fully consumed."},
        FailureCase{"Empty", "", [](JsonReader& r) { r.peek(); }, "End of input at path $"},
        FailureCase{"Blank", " \n\t ", [](JsonReader& r) { r.peek(); }, "End of input at path $"},
        FailureCase{"Truncated", R"({"a": [1, 2)",
                    [](JsonReader& r) {
                      // Both numbers read well although the array never closes. It is hasNext that
                      // needs a comma or bracket after 2 and meets the end, with the path already
                      // at $.a[2].
                      enterMember(r), r.beginArray(), r.nextInt(), r.nextInt(), r.hasNext();
                    },
                    "End of input at path $.a[2]"},
        FailureCase{"TruncatedWhileSkipping", R"({"a": {"b": [1)",
                    [](JsonReader& r) { enterMember(r), r.skipValue(); },
                    "End of input at path $.a"},
        FailureCase{"Comment", "[1, /* no */ 2]",
                    [](JsonReader& r) { r.beginArray(), r.nextInt(), r.nextInt(); },
                    "Malformed JSON (syntax error at byte 4) at path $[1]"},
        FailureCase{"SingleQuotes", "{'a': 1}", [](JsonReader& r) { r.beginObject(), r.hasNext(); },
                    "Malformed JSON (syntax error at byte 1) at path $."},
        FailureCase{"UnquotedName", "{a: 1}", [](JsonReader& r) { r.beginObject(), r.hasNext(); },
                    "Malformed JSON (syntax error at byte 1) at path $."},
        FailureCase{"NaN", "[NaN]", [](JsonReader& r) { r.beginArray(), r.nextDouble(); },
                    "Malformed JSON (syntax error at byte 1) at path $[0]"},
        FailureCase{"TrailingComma", "[1,]",
                    [](JsonReader& r) { r.beginArray(), r.nextInt(), r.hasNext(); },
                    "Malformed JSON (syntax error at byte 3) at path $[1]"},
        FailureCase{"InvalidUtf8", "{\"a\": \"\xff\"}",
                    [](JsonReader& r) { enterMember(r), r.nextString(); },
                    "Malformed JSON (invalid UTF-8 at byte 7) at path $.a"},
        FailureCase{"ByteOrderMark", "\xef\xbb\xbf{}", [](JsonReader& r) { r.beginObject(); },
                    "Malformed JSON (a byte-order mark is not allowed at byte 0) at path $"},
        FailureCase{"ByteOrderMarkBetweenValues",
                    "[1, \xef\xbb\xbf"
                    "2]",
                    [](JsonReader& r) { r.beginArray(), r.nextInt(), r.nextInt(); },
                    "Malformed JSON (a byte-order mark is not allowed at byte 4) at path $[1]"},
        FailureCase{"ByteOrderMarkCutShort", "\xef\xbb{}", [](JsonReader& r) { r.beginObject(); },
                    "Malformed JSON (invalid UTF-8 at byte 0) at path $"},
        FailureCase{"HugeExponent", "[1e99999999999999]",
                    [](JsonReader& r) { r.beginArray(), r.nextString(); },
                    "Malformed JSON (exponent overflow at byte 12) at path $[0]"}),
    [](const auto& test) { return std::string(test.param.name); });

// Checks both sides of the limit: exactly kMaxJsonDepth arrays are read, and one more fails. The
// expected message spells out 512, so a change of the constant needs a change of that text too.
TEST(JsonReaderTest, DepthBeyondTheLimitFailsNamingThePath) {
  const std::string ok = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
  JsonReader fine(ok);
  fine.skipValue();
  fine.endDocument();

  const std::string deep =
      std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']');
  JsonReader reader(deep);
  std::string expectedPath = "$";
  // Opening the permitted levels must succeed. The failure belongs to the peek that meets the
  // bracket one level deeper, and its path holds one [0] for each array opened here.
  for (std::size_t i = 0; i < kMaxJsonDepth; ++i) {
    reader.beginArray();
    expectedPath += "[0]";
  }
  try {
    reader.peek();
    FAIL() << "no failure";
  } catch (const JsonEncodingException& e) {
    EXPECT_EQ(std::string(e.what()), "Nesting deeper than 512 levels at path " + expectedPath);
  }
  // A new reader, because the first has already been moved down to the limit. Skipping must obey
  // the same limit even though the caller opens no array itself.
  JsonReader skipping(deep);
  EXPECT_THROW(skipping.skipValue(), JsonEncodingException);
}

TEST(JsonReaderTest, MalformedValueAfterABadMemberFailsAtTheMemberFirst) {
  // Tokenizing ahead must not reorder failures: the type error comes before the truncation.
  JsonReader reader(R"({"a": true, "b": [)");
  // Stops at the value true, while the unclosed array of "b" still lies ahead.
  enterMember(reader);
  EXPECT_THROW(reader.nextString(), JsonDataException);
}

// nextString on a number returns the characters of the source. Going through a numeric type would
// turn 1.50 into 1.5 and 1E+2 into 100, and would lose digits of the thirty-digit number.
TEST(JsonReaderTest, NumbersKeepTheirLiteralText) {
  JsonReader reader(R"([1.50, 12, -0, 1E+2, 123456789012345678901234567890])");
  reader.beginArray();
  EXPECT_EQ(reader.nextString(), "1.50");
  EXPECT_EQ(reader.nextString(), "12");
  EXPECT_EQ(reader.nextString(), "-0");
  EXPECT_EQ(reader.nextString(), "1E+2");
  EXPECT_EQ(reader.nextString(), "123456789012345678901234567890");
  reader.endArray();
}

// A number counts as whole by its value, not its spelling: 1.5e1 is 15 and 100e-2 is 1, and quoted
// numbers are accepted as well. The 64-bit limits need exact conversion, since 9223372036854775807
// rounds to 9223372036854775808 as a double and would then be out of range.
TEST(JsonReaderTest, WholeNumbersInAnyFormReadAsIntegers) {
  struct Case {
    const char* json;
    std::int64_t value;
  };
  const Case cases[] = {
      {"1.0", 1},
      {"\"7\"", 7},
      {"\"-7\"", -7},
      {"1e2", 100},
      {"1.5e1", 15},
      {"100e-2", 1},
      {"-0.0", 0},
      {"9223372036854775807", 9223372036854775807},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"\"9223372036854775807.000\"", 9223372036854775807},
  };
  for (const Case& c : cases) {
    JsonReader reader(c.json);
    EXPECT_EQ(reader.nextLong(), c.value) << c.json;
    reader.endDocument();
  }
  JsonReader ints("[2147483647, -2147483648, \"12\"]");
  ints.beginArray();
  EXPECT_EQ(ints.nextInt(), 2147483647);
  // 2147483648 does not fit in an int, so this literal has a wider type and the comparison is made
  // in that type.
  EXPECT_EQ(ints.nextInt(), -2147483648);
  EXPECT_EQ(ints.nextInt(), 12);
}

// Quoted text is looser than JSON's own number syntax, which forbids both -.5 and +3. The values
// are compared exactly, so 0.1 must be rounded as the compiler rounds it, and the last element is
// the largest finite double.
TEST(JsonReaderTest, DoublesReadFromNumbersAndNumericStrings) {
  JsonReader reader(R"([1, 0.1, "2.5", "-.5", "+3", 1e-400, 1.7976931348623157e308])");
  reader.beginArray();
  EXPECT_EQ(reader.nextDouble(), 1.0);
  EXPECT_EQ(reader.nextDouble(), 0.1);
  EXPECT_EQ(reader.nextDouble(), 2.5);
  EXPECT_EQ(reader.nextDouble(), -0.5);
  EXPECT_EQ(reader.nextDouble(), 3.0);
  // 1e-400 is too small for a double and reads as zero, whereas the table above expects -1e400 to
  // fail as an infinity.
  EXPECT_EQ(reader.nextDouble(), 0.0);
  EXPECT_EQ(reader.nextDouble(), 1.7976931348623157e308);
  reader.endArray();
}

TEST(JsonReaderTest, StringsAreUnescaped) {
  JsonReader reader(R"(["a\"b\\c\/d\n\u00e9\ud83d\ude00", "x"])");
  reader.beginArray();
  EXPECT_EQ(reader.nextString(), "a\"b\\c/d\n\xc3\xa9\xf0\x9f\x98\x80");
  EXPECT_EQ(reader.nextString(), "x");
}

// One call takes the whole first element, nested containers included, and counts it as a single
// element, so the path moves from $[0] to $[1].
TEST(JsonReaderTest, SkipValueSkipsNestedValuesAndAdvancesTheCount) {
  JsonReader reader(R"([{"a": [1, {"b": []}], "c": "x"}, 2])");
  reader.beginArray();
  reader.skipValue();
  EXPECT_EQ(reader.path(), "$[1]");
  EXPECT_EQ(reader.nextInt(), 2);
  reader.endArray();
  reader.endDocument();
}

TEST(JsonReaderTest, LookAheadCopyLeavesTheReaderWhereItWas) {
  JsonReader reader(R"({"time": 1, "type": "start"})");
  {
    // Reads on from the same position with its own state, which lets a caller look for "type"
    // before choosing how to read the object.
    JsonReader look = reader.peekJson();
    look.beginObject();
    EXPECT_EQ(look.nextName(), "time");
    // The value of "time" has to be consumed before the next name can be read.
    look.skipValue();
    EXPECT_EQ(look.nextName(), "type");
    EXPECT_EQ(look.nextString(), "start");
    EXPECT_EQ(look.path(), "$.type");
  }
  // The path alone would not show that no input was consumed, so the object is then opened and its
  // first name read again from the original reader.
  EXPECT_EQ(reader.path(), "$");
  reader.beginObject();
  EXPECT_EQ(reader.nextName(), "time");
}

// The result is the index in the given list, or -1 when nothing matches. A match consumes the name
// or string, so "b" gives 1 and the reader stands at "y".
TEST(JsonReaderTest, SelectMatchesPreparedNamesAndStrings) {
  const std::string_view names[] = {"a", "b"};
  JsonReader reader(R"({"b": "y", "z": 1})");
  reader.beginObject();
  EXPECT_EQ(reader.selectName(names), 1);
  const std::string_view values[] = {"x", "y"};
  EXPECT_EQ(reader.selectString(values), 1);
  // A miss leaves the name in place, which is why nextName can still return "z" afterwards.
  EXPECT_EQ(reader.selectName(names), -1);
  EXPECT_EQ(reader.nextName(), "z");
  // The value is a number, not a string; that too gives -1 instead of an exception, and the number
  // stays unread.
  EXPECT_EQ(reader.selectString(values), -1);
  EXPECT_EQ(reader.peek(), JsonToken::Number);
}

// The string is 4,194,304 characters long and the number has 100,000 digits, far beyond any
// built-in numeric type.
TEST(JsonReaderTest, HugeStringsAndNumbersAreRead) {
  const std::string big(4 << 20, 'x');
  JsonReader reader("[\"" + big + "\", " + std::string(100000, '9') + "]");
  reader.beginArray();
  EXPECT_EQ(reader.nextString().size(), big.size());
  // The failed conversion must not consume the number: the next line reads the same element as
  // text.
  EXPECT_THROW(reader.nextLong(), JsonDataException);
  EXPECT_EQ(reader.nextString().size(), 100000u);
  reader.endArray();

  JsonReader generic("[1, " + std::string(100000, '9') + "]");
  generic.beginArray();
  generic.nextDouble();
  try {
    // A hundred thousand nines overflow to infinity, which is refused with the path of the second
    // element.
    generic.nextDouble();
    FAIL() << "no failure";
  } catch (const JsonDataException& e) {
    EXPECT_STREQ(e.what(), "JSON forbids NaN and infinities: Infinity at path $[1]");
  }
}

}  // namespace
}  // namespace ostrevane::util

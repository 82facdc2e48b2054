/*
 * Checks UTF-8 validation, lossy decoding and encoding, and the UTF-16 views of the same text:
 * length, conversion and ordering. Malformed input runs through most of the tests, since these
 * functions accept any bytes.
 */
#include "text/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrevane::text {
namespace {

// U+FFFD, the replacement character, in UTF-8.
const std::string kFffd = "\xEF\xBF\xBD";

struct LossyCase {
  const char* name;
  std::string bytes;
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const LossyCase& c, std::ostream* os) { *os << c.name; }

class LossyDecoding : public ::testing::TestWithParam<LossyCase> {};

// Besides the expected text, each case checks that the result is itself valid and that the input
// counts as valid exactly when decoding leaves it unchanged.
TEST_P(LossyDecoding, ReplacesEachMaximalSubpart) {
  const auto& c = GetParam();
  EXPECT_EQ(toValidUtf8(c.bytes), c.expected);
  EXPECT_TRUE(isValidUtf8(toValidUtf8(c.bytes)));
  EXPECT_EQ(isValidUtf8(c.bytes), c.bytes == c.expected);
}

// A maximal subpart is the longest start of a well-formed sequence. F0 9F 98 before "A" is one
// such start and gives one replacement; in E0 80 AF the 80 cannot follow E0, so each byte gets its
// own. Names become part of the test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Utf8, LossyDecoding,
    ::testing::Values(LossyCase{"empty", "", ""}, LossyCase{"ascii", "abc", "abc"},
                      LossyCase{"twoThreeFourBytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                                "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
                      LossyCase{"genuineReplacementCharacter", kFffd, kFffd},
                      LossyCase{"loneContinuation", "a\x80z", "a" + kFffd + "z"},
                      LossyCase{"overlongTwoByte", "\xC0\xAF", kFffd + kFffd},
                      LossyCase{"overlongThreeByte", "\xE0\x80\xAF", kFffd + kFffd + kFffd},
                      LossyCase{"encodedSurrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
                      LossyCase{"aboveMaximum", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
                      LossyCase{"truncatedFourByteThenAscii",
                                "\xF0\x9F\x98"
                                "A",
                                kFffd + "A"},
                      LossyCase{"truncatedAtEnd", "x\xE2\x82", "x" + kFffd},
                      LossyCase{"invalidLeadBytes", "\xF5\xFF", kFffd + kFffd},
                      LossyCase{"nulKept", std::string("a\0b", 3), std::string("a\0b", 3)}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Utf8, DecodeLossyGivesCodePoints) {
  EXPECT_EQ(decodeUtf8Lossy("a\xC3\xA9\xF0\x9F\x98\x80\xFF"),
            (std::u32string{U'a', U'\u00E9', U'\U0001F600', kReplacementCharacter}));
}

// 0xD800 is the first surrogate and 0x110000 is one past the last code point; each is written as
// U+FFFD.
TEST(Utf8, AppendUtf8ReplacesSurrogatesAndOutOfRange) {
  std::string out;
  appendUtf8(out, U'\U0001F600');
  appendUtf8(out, static_cast<char32_t>(0xD800));
  appendUtf8(out, static_cast<char32_t>(0x110000));
  EXPECT_EQ(out, "\xF0\x9F\x98\x80" + kFffd + kFffd);
}

// Length is in UTF-16 units, not bytes or code points. U+1F600 minus 0x10000 is 0xF600; its upper
// ten bits, 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00.
TEST(Utf8, Utf16LengthCountsSurrogatePairsTwice) {
  EXPECT_EQ(utf16Length(""), 0u);
  EXPECT_EQ(utf16Length("abc"), 3u);
  EXPECT_EQ(utf16Length("\xC3\xA9\xE2\x82\xAC"), 2u);
  EXPECT_EQ(utf16Length("\xF0\x9F\x98\x80"), 2u);
  EXPECT_EQ(utf16Length("\xFF\xFE"), 2u);  // two replacement characters
  EXPECT_EQ(toUtf16("a\xF0\x9F\x98\x80"), (std::u16string{u'a', 0xD83D, 0xDE00}));
}

// `expected` is only the sign of the comparison: -1, 0 or 1.
struct OrderCase {
  std::string a;
  std::string b;
  int expected;
};

TEST(Utf8, CompareUtf16OrdersByCodeUnits) {
  const std::vector<OrderCase> cases = {
      {"", "", 0},
      {"", "a", -1},
      {"ab", "abc", -1},
      {"abd", "abc", 1},
      {"B", "a", -1},
      // U+FF5E (one unit 0xFF5E) sorts after U+1F600 (0xD83D 0xDE00) in UTF-16,
      // though its UTF-8 bytes sort first.
      {"\xEF\xBD\x9E", "\xF0\x9F\x98\x80", 1},
      {"\xED\x9F\xBF", "\xF0\x9F\x98\x80", -1},  // U+D7FF before any surrogate pair
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x81", -1},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " vs " + c.b);
    const int got = compareUtf16(c.a, c.b);
    // Reduces the result to its sign, so any negative or positive value will do. The swapped call
    // must give the opposite sign, as a sort order needs.
    EXPECT_EQ((got > 0) - (got < 0), c.expected);
    const int back = compareUtf16(c.b, c.a);
    EXPECT_EQ((back > 0) - (back < 0), -c.expected);
  }
}

// Lossy decoding turns both bytes into U+FFFD, so comparing only the decoded texts would make them
// equal.
TEST(Utf8, CompareUtf16KeepsDifferentMalformedTextsApart) {
  EXPECT_NE(compareUtf16("\xFF", "\xFE"), 0);
  EXPECT_EQ(compareUtf16("\xFF", "\xFF"), 0);
}

}  // namespace
}  // namespace ostrevane::text

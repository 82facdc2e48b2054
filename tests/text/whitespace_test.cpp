/*
 * Pins down the character-level helpers with tables of accepted and rejected input: whitespace,
 * trimming, ASCII case, hex digits and the kind names of two error types. The rejected values sit
 * mostly just outside the accepted ranges, so widening a range by one fails here. The tests share
 * no state and need no order.
 */
#include "text/whitespace.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/ascii.hpp"
#include "text/error_kinds.hpp"
#include "text/utf8.hpp"

namespace ostrevane::text {
namespace {

TEST(Whitespace, IsExactlyTheSeparatorsAndTheListedControls) {
  const std::vector<char32_t> whitespace = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x1C,   0x1D,
                                            0x1E,   0x1F,   0x20,   0xA0,   0x1680, 0x2000, 0x2005,
                                            0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  // 0x08 and 0x0E enclose the run 0x09 to 0x0D, 0x1B and 0x21 enclose 0x1C to 0x20, and 0x200B
  // follows 0x200A.
  const std::vector<char32_t> other = {0x00, 0x08,   0x0E,   0x1B,   0x21,   0x7F,
                                       0x85, 0x180E, 0x200B, 0xFEFF, 0xFFFD, 0x1F600};
  for (char32_t cp : whitespace) {
    EXPECT_TRUE(isWhitespace(cp)) << std::hex << static_cast<unsigned>(cp);
  }
  for (char32_t cp : other) {
    EXPECT_FALSE(isWhitespace(cp)) << std::hex << static_cast<unsigned>(cp);
  }
}

struct TrimCase {
  std::string input;
  std::string trimmed;
};

TEST(Whitespace, TrimAndBlank) {
  // Both are multi-byte in UTF-8, U+00A0 and U+3000, so trimming has to step by code point, not by
  // byte.
  const std::string nbsp = "\xC2\xA0";
  const std::string ideographic = "\xE3\x80\x80";
  const std::vector<TrimCase> cases = {
      {"", ""},
      {" \t\r\n", ""},
      {nbsp + ideographic + "\x1F", ""},
      {"  a b  ", "a b"},
      {nbsp + "x" + ideographic, "x"},
      {"\xE2\x80\x8B"
       "a",
       "\xE2\x80\x8B"
       "a"},               // zero-width space is not whitespace
      {" \xFF ", "\xFF"},  // malformed bytes are kept, not trimmed
      {" \xF0\x9F\x98\x80\t", "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(trim(c.input), c.trimmed);
    // Text is blank exactly when trimming leaves nothing, so one table serves both functions.
    EXPECT_EQ(isBlank(c.input), c.trimmed.empty());
  }
}

TEST(Ascii, LowerCasesOnlyAsciiLetters) {
  EXPECT_EQ(asciiLower("AbC-Z09\xC3\x89I"), "abc-z09\xC3\x89i");
}

TEST(Ascii, ComparesIgnoringOnlyAsciiCase) {
  EXPECT_TRUE(equalsIgnoringAsciiCase("Content-Type", "content-TYPE"));
  EXPECT_TRUE(equalsIgnoringAsciiCase("", ""));
  EXPECT_FALSE(equalsIgnoringAsciiCase("Expect", "Expect:"));
  EXPECT_FALSE(equalsIgnoringAsciiCase("\xC3\x89", "\xC3\xA9"));  // not beyond ASCII
  EXPECT_FALSE(equalsIgnoringAsciiCase("[", "{"));  // 0x5B and 0x7B differ by the case bit
}

TEST(Ascii, HexDigitValues) {
  EXPECT_EQ(hexDigitValue('0'), 0);
  EXPECT_EQ(hexDigitValue('9'), 9);
  EXPECT_EQ(hexDigitValue('a'), 10);
  EXPECT_EQ(hexDigitValue('F'), 15);
  // The punctuation and the two G's border the ranges 0-9, A-F and a-f.
  for (const char c : {'/', ':', '@', 'G', '`', 'g', ' ', '\xC3'}) {
    EXPECT_EQ(hexDigitValue(c), -1) << c;
  }
}

TEST(ErrorKinds, NameTheirKinds) {
  const NumberFormat numberFormat("bad number");
  // Reading through the base reference shows that the derived kind name is kept.
  const InvalidArgument& asInvalid = numberFormat;
  EXPECT_EQ(asInvalid.kindName(), "ostrevane.core.NumberFormat");
  EXPECT_STREQ(asInvalid.what(), "bad number");
  EXPECT_EQ(InvalidArgument("x").kindName(), "ostrevane.core.InvalidArgument");
}

}  // namespace
}  // namespace ostrevane::text

#include "text/control_characters.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrevane::text {
namespace {

struct EscapeCase {
  std::string text;
  std::string expected;
};

TEST(ControlCharacters, AreEscapedPerUtf8ByteAndNothingElseChanges) {
  const std::vector<EscapeCase> cases = {
      {"", ""},
      {"https://x/a?b=%20c", "https://x/a?b=%20c"},
      {"https://x/a\nFAKE LINE", "https://x/a%0AFAKE LINE"},
      {"a\r\nb", "a%0D%0Ab"},
      {std::string("a\0b", 3), "a%00b"},
      {"\x1B[31mred\x1B[0m", "%1B[31mred%1B[0m"},
      {"\x01\x1F \x7E\x7F", "%01%1F ~%7F"},
      {"\tx", "%09x"},
      // C1 as UTF-8: NEL, CSI and APC; U+00A0 just past them is no control character.
      {"a\xC2\x85z", "a%C2%85z"},
      {"\xC2\x9B"
       "2J\xC2\x9F",
       "%C2%9B2J%C2%9F"},
      {"\xC2\x80\xC2\xA0", "%C2%80\xC2\xA0"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBD",
       "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBD"},
      // Bytes outside well-formed UTF-8: a lone 0x80..0x9F is escaped, others are kept.
      {"a\x9B"
       "2Jb",
       "a%9B2Jb"},
      {"\xE2\x82\x0A", "\xE2%82%0A"},
      {"\xE2\x9B", "\xE2%9B"},
      {"\xFF\xA0\xC0\x8A", "\xFF\xA0\xC0%8A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(escapeControlCharacters(c.text), c.expected);
  }
}

}  // namespace
}  // namespace ostrevane::text

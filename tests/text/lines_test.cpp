/*
 * Checks line splitting and line terminator detection against tables of short texts.
 */
#include "text/lines.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrevane::text {
namespace {

struct LinesCase {
  std::string text;
  std::vector<std::string_view> lines;
};

// A line end closes a line rather than opening another: "a\n" gives one line, "\n\n" two empty
// ones.
TEST(Lines, SplitAtLfCrAndCrLf) {
  const std::vector<LinesCase> cases = {
      {"", {}},           {"a", {"a"}},
      {"a\n", {"a"}},     {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
      {"\n\n", {"", ""}}, {"a\n\rb", {"a", "", "b"}},  // LF CR is two line ends
      {"a\r", {"a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(splitLines(c.text), c.lines);
  }
}

TEST(Lines, LineTerminatorsAreThoseThatDotDoesNotMatch) {
  for (const std::string text : {"a\nb", "\r", "x\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9y"}) {
    EXPECT_TRUE(holdsLineTerminator(text)) << text;
  }
  // Near misses: U+0084 and U+202A lie just beside real terminators, and a lone 0x85 byte is not
  // U+0085.
  for (const std::string text : {"", "a b\t", "\x0B\x0C", "\xC2\x84", "\xE2\x80\xAA", "\x85"}) {
    EXPECT_FALSE(holdsLineTerminator(text)) << text;
  }
}

}  // namespace
}  // namespace ostrevane::text

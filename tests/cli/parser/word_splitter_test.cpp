/*
 * Checks how splitWords() turns the text of an argument file into words, and which error it throws
 * when the text ends inside a quote or after a backslash.
 */
#include "cli/parser/word_splitter.hpp"

#include <gtest/gtest.h>

namespace ostrevane::cli::parser {
namespace {

TEST(WordSplitterTest, SplitsLikeAShell) {
  struct Case {
    std::string text;
    std::vector<std::string> words;
  };
  // Some results are unlike a shell's: a "#" inside a word starts a comment, and a closing quote
  // ends a word that began with a quote, so 'ab'cd gives two words. A backslash before a line
  // break also swallows the next line's indentation. An invalid UTF-8 byte becomes U+FFFD.
  const Case cases[] = {
      {"", {}},
      {" \t\r\n ", {}},
      {"--verbose collect", {"--verbose", "collect"}},
      {"a\u00A0b\u2028c\u3000d\x1F"
       "e",
       {"a", "b", "c", "d", "e"}},
      {"abc#def\nghi", {"abc", "ghi"}},
      {"# only a comment", {}},
      {"x # comment \\\n y", {"x", "y"}},
      {"ab'cd'", {"abcd"}},
      {"'ab'cd", {"ab", "cd"}},
      {"''", {""}},
      {"'' \"\"", {"", ""}},
      {"'a \"b\" #c'", {"a \"b\" #c"}},
      {"\"it's\"", {"it's"}},
      {"a\\ b", {"a b"}},
      {"\\\\n", {"\\n"}},
      {"'\\''", {"'"}},
      {"a\\\n   b", {"ab"}},
      {"a\\\r\n\tb c", {"ab", "c"}},
      {"\\#x", {"#x"}},
      {"caf\xC3\xA9 \xFF", {"caf\xC3\xA9", "\xEF\xBF\xBD"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(splitWords(c.text), c.words) << testing::PrintToString(c.text);
  }
}

TEST(WordSplitterTest, FailsOnAnOpenQuoteOrATrailingBackslash) {
  // In the last case both faults apply, and the trailing backslash is the one reported.
  const std::pair<std::string, std::string> cases[] = {
      {"'Build", "unclosed quote"},
      {"a \"b", "unclosed quote"},
      {"a\\", "file ends with \\"},
      {"'a\\", "file ends with \\"},
  };
  for (const auto& [text, message] : cases) {
    try {
      splitWords(text);
      ADD_FAILURE() << text;
    } catch (const WordSplitError& error) {
      EXPECT_EQ(error.what(), message) << text;
    }
  }
}

}  // namespace
}  // namespace ostrevane::cli::parser

/*
 * Splits text into words in a single pass, one decoded character at a time. The word in progress
 * and the open quote, if any, are the state carried between characters. Backslashes are handled
 * before quotes, so escapes and line continuations work inside quotes as well.
 */
#include "cli/parser/word_splitter.hpp"

#include <cstddef>
#include <optional>

#include "text/utf8.hpp"
#include "text/whitespace.hpp"

namespace ostrevane::cli::parser {

std::vector<std::string> splitWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  std::optional<char32_t> quote;
  std::size_t pos = 0;
  auto endWord = [&] {
    // Skipping empty words keeps a run of white space from producing any; a closing quote bypasses
    // this test.
    if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  };
  while (pos < text.size()) {
    char32_t c = text::decodeNext(text, pos);
    if (c == U'\\') {
      if (pos == text.size()) {
        throw WordSplitError("file ends with \\");
      }
      // The character is taken literally, so a backslash followed by n gives the letter n, not a
      // line feed.
      char32_t escaped = text::decodeNext(text, pos);
      if (escaped == U'\r' || escaped == U'\n') {
        // A line continuation: the break and the white space after it disappear.
        while (pos < text.size()) {
          // Looks ahead with a copy, so that the first character that is not white space stays
          // unread. The loop also removes the LF of a CR LF pair and any blank lines that follow.
          std::size_t at = pos;
          if (!text::isWhitespace(text::decodeNext(text, at))) {
            break;
          }
          pos = at;
        }
        // The word in progress survives: "ab", a continuation, then "cd" gives "abcd".
        continue;
      }
      text::appendUtf8(word, escaped);
      continue;
    }
    if (quote) {
      if (c == *quote) {
        // The closing quote ends the word at once, even an empty one.
        words.push_back(std::move(word));
        word.clear();
        quote.reset();
      } else {
        text::appendUtf8(word, c);
      }
      continue;
    }
    if (text::isWhitespace(c)) {
      endWord();
    } else if (c == U'#') {
      endWord();
      std::size_t lineEnd = text.find('\n', pos);
      pos = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
    } else if (c == U'\'' || c == U'"') {
      // Opening a quote does not end the word in progress, so a'b c' gives the single word "ab c".
      quote = c;
    } else {
      text::appendUtf8(word, c);
    }
  }
  if (quote) {
    throw WordSplitError("unclosed quote");
  }
  endWord();
  return words;
}

}  // namespace ostrevane::cli::parser

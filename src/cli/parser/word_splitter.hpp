#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ostrevane::cli::parser {

// Raised by splitWords; the message is "unclosed quote" or "file ends with \".
class WordSplitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Splits the text of an argument file (or an in-line command line) into words, shell-like:
// white space (text::isWhitespace) separates words; "#" outside quotes starts a comment
// that runs to the next LF and ends a word in progress; '...' and "..." quote (a closing
// quote ends the word at once, so '' is an empty word and 'ab'cd gives ab and cd); a
// backslash adds the next character unchanged, and before CR or LF it drops the line
// break and the white space after it. Malformed UTF-8 is read as U+FFFD.
std::vector<std::string> splitWords(std::string_view text);

}  // namespace ostrevane::cli::parser

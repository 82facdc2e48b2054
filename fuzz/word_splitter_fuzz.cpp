// Feeds arbitrary bytes, as the text of an argument file or an in-line command line, to the word
// splitter. Any failure must be a WordSplitError; the words it gives, written back quoted, must
// split into the same words again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/parser/word_splitter.hpp"

namespace {

using ostrevane::cli::parser::splitWords;
using ostrevane::cli::parser::WordSplitError;

// Double quotes around the word, a backslash before each backslash and double quote inside.
std::string quoted(const std::string& word) {
  std::string text = "\"";
  for (char c : word) {
    if (c == '\\' || c == '"') {
      text.push_back('\\');
    }
    text.push_back(c);
  }
  text.push_back('"');
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> words;
  try {
    words = splitWords(text);
  } catch (const WordSplitError&) {
    return 0;
  }
  std::string again;
  for (const std::string& word : words) {
    again += quoted(word);
    again += " ";
  }
  if (splitWords(again) != words) {
    __builtin_trap();
  }
  return 0;
}

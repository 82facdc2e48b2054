/*
 * Splits text into line views and detects line terminators. The two recognise different sets:
 * U+0085, U+2028 and U+2029 count as terminators for detection but do not end a line when
 * splitting.
 */
#include "text/lines.hpp"

namespace ostrevane::text {

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n' || c == '\r') {
      lines.push_back(text.substr(start, i - start));
      // CR LF is consumed as one line end; otherwise it would add an empty line.
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? std::size_t{2}
                                                                     : std::size_t{1};
      start = i;
    } else {
      ++i;
    }
  }
  // Empty text yields no lines, and text ending in a terminator has nothing left to add here.
  if (start < text.size()) {
    lines.push_back(text.substr(start));
  }
  return lines;
}

bool holdsLineTerminator(std::string_view text) noexcept {
  return text.find_first_of("\r\n") != std::string_view::npos ||
         text.find("\xC2\x85") != std::string_view::npos ||
         text.find("\xE2\x80\xA8") != std::string_view::npos ||
         text.find("\xE2\x80\xA9") != std::string_view::npos;
}

}  // namespace ostrevane::text

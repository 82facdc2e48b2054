/*
 * Classifies code points as whitespace and builds trimming and the blank test on that, walking the
 * UTF-8 text one code point at a time through decodeNext.
 */
#include "text/whitespace.hpp"

#include "text/utf8.hpp"

namespace ostrevane::text {

bool isWhitespace(char32_t cp) noexcept {
  if (cp < 0x80) {
    return (cp >= 0x09 && cp <= 0x0D) || (cp >= 0x1C && cp <= 0x20);
  }
  switch (cp) {
    case 0x00A0:  // Zs
    case 0x1680:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0x2028:  // Zl
    case 0x2029:  // Zp
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;  // Zs
  }
}

std::string_view trim(std::string_view text) noexcept {
  // A begin equal to text.size() means nothing found yet, as no code point starts there. For " a b
  // " begin becomes 1 and end 4, so the inner space stays.
  std::size_t begin = text.size();
  std::size_t end = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    if (!isWhitespace(decodeNext(text, pos))) {
      if (begin == text.size()) begin = start;
      end = pos;
    }
  }
  return begin == text.size() ? text.substr(0, 0) : text.substr(begin, end - begin);
}

bool isBlank(std::string_view text) noexcept {
  for (std::size_t pos = 0; pos < text.size();) {
    if (!isWhitespace(decodeNext(text, pos))) {
      return false;
    }
  }
  return true;
}

}  // namespace ostrevane::text

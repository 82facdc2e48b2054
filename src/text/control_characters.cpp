/*
 * Copies text while percent-escaping control characters, one decoded sequence at a time. ASCII
 * bytes are handled directly; for the rest, decodeNext advances the position, and the bytes it
 * consumed are escaped wholly, partly or not at all.
 */
#include "text/control_characters.hpp"

#include "text/utf8.hpp"

namespace ostrevane::text {
namespace {

void appendEscaped(std::string& out, unsigned char byte) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
}

bool isLoneC1Byte(unsigned char byte) { return byte >= 0x80 && byte <= 0x9F; }

}  // namespace

std::string escapeControlCharacters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
      if (lead < 0x20 || lead == 0x7F) {
        appendEscaped(out, lead);
      } else {
        out += static_cast<char>(lead);
      }
      ++pos;
      continue;
    }
    const std::size_t start = pos;
    const char32_t codePoint = decodeNext(text, pos);
    const std::string_view sequence = text.substr(start, pos - start);
    // decodeNext returns U+FFFD both for bad input and for a genuine U+FFFD, so the consumed bytes
    // have to tell the two apart.
    const bool malformed = codePoint == kReplacementCharacter && sequence != "\xEF\xBF\xBD";
    // Both bytes of a well-formed C1 character are escaped: C2 85 becomes "%C2%85".
    if (codePoint >= 0x80 && codePoint <= 0x9F) {
      for (char byte : sequence) {
        appendEscaped(out, static_cast<unsigned char>(byte));
      }
    } else if (malformed) {
      // A malformed sequence can span several bytes: E2 80 at the end of the text keeps E2 and
      // writes "%80".
      for (char byte : sequence) {
        if (isLoneC1Byte(static_cast<unsigned char>(byte))) {
          appendEscaped(out, static_cast<unsigned char>(byte));
        } else {
          out += byte;
        }
      }
    } else {
      out += sequence;
    }
  }
  return out;
}

}  // namespace ostrevane::text

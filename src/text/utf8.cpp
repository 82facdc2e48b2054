/*
 * Decodes, encodes, checks, measures and compares UTF-8 text. Reading rests on one strict decoder
 * that takes one code point per call, advances the caller's position and gives U+FFFD for a
 * malformed sequence. Only isValidUtf8 looks at the decoder's success flag; the other readers go
 * through decodeNext and see just the replacement, so utf16Length equals the size of what toUtf16
 * returns even for malformed text.
 */
#include "text/utf8.hpp"

namespace ostrevane::text {

namespace {

bool inRange(unsigned char byte, unsigned char low, unsigned char high) noexcept {
  return byte >= low && byte <= high;
}

// First UTF-16 unit of a code point, and the second one (0 when there is none).
char16_t highUnit(char32_t cp) noexcept {
  // Subtracting 0x10000 leaves 20 bits, whose top ten go here: U+1F600 gives 0xD83D.
  return cp < 0x10000 ? static_cast<char16_t>(cp)
                      : static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
}

char16_t lowUnit(char32_t cp) noexcept {
  // The bottom ten bits go here: U+1F600 gives 0xDE00.
  return cp < 0x10000 ? 0 : static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
}

// Decodes one code point; `ok` is false when the sequence was malformed.
char32_t decode(std::string_view text, std::size_t& pos, bool& ok) noexcept {
  // The lead byte is read without a bounds check, so pos must be below text.size(). Each call
  // moves pos by at least one byte, even on failure, which is what ends the callers' loops.
  ok = false;
  const auto lead = static_cast<unsigned char>(text[pos]);
  ++pos;
  if (lead < 0x80) {
    ok = true;
    return lead;
  }
  int continuations = 0;
  char32_t cp = 0;
  // Allowed range of the first continuation byte (Unicode table 3-7).
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // C0 and C1 are left out because they could only begin overlong forms.
  if (inRange(lead, 0xC2, 0xDF)) {
    continuations = 1;
    cp = lead & 0x1Fu;
  } else if (inRange(lead, 0xE0, 0xEF)) {
    continuations = 2;
    cp = lead & 0x0Fu;
    // After E0, a byte below A0 would be an overlong form; after ED, one above 9F would encode a
    // surrogate.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (inRange(lead, 0xF0, 0xF4)) {
    continuations = 3;
    cp = lead & 0x07u;
    // F0 needs at least 90 to reach U+10000, and F4 at most 8F to stay within U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return kReplacementCharacter;
  }
  for (int i = 0; i < continuations; ++i) {
    if (pos >= text.size()) {
      return kReplacementCharacter;
    }
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (!inRange(byte, low, high)) {
      // The offending byte starts the next sequence.
      return kReplacementCharacter;
    }
    // Each byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (byte & 0x3Fu);
    ++pos;
    // Only the first continuation byte can have a narrowed range.
    low = 0x80;
    high = 0xBF;
  }
  ok = true;
  return cp;
}

}  // namespace

char32_t decodeNext(std::string_view text, std::size_t& pos) noexcept {
  bool ok = false;
  return decode(text, pos, ok);
}

void appendUtf8(std::string& out, char32_t cp) {
  // Surrogates and values above U+10FFFF have no valid UTF-8 form.
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
    cp = kReplacementCharacter;
  }
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // U+00E9 becomes C3 A9.
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool isValidUtf8(std::string_view bytes) noexcept {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    bool ok = false;
    decode(bytes, pos, ok);
    if (!ok) {
      return false;
    }
  }
  return true;
}

std::string toValidUtf8(std::string_view bytes) {
  if (isValidUtf8(bytes)) {
    return std::string(bytes);
  }
  std::string out;
  // A single bad byte grows to the three bytes of U+FFFD, so the spare room covers four of them
  // before the string may have to reallocate.
  out.reserve(bytes.size() + 8);
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    appendUtf8(out, decodeNext(bytes, pos));
  }
  return out;
}

std::u32string decodeUtf8Lossy(std::string_view bytes) {
  std::u32string out;
  // A code point takes at least one byte, so this capacity is enough.
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    out.push_back(decodeNext(bytes, pos));
  }
  return out;
}

std::size_t utf16Length(std::string_view text) noexcept {
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    units += decodeNext(text, pos) < 0x10000 ? 1u : 2u;
  }
  return units;
}

std::u16string toUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t cp = decodeNext(text, pos);
    out.push_back(highUnit(cp));
    if (cp >= 0x10000) {
      out.push_back(lowUnit(cp));
    }
  }
  return out;
}

// Orders by UTF-16 units, which differs from code point order: U+1F600 starts with 0xD83D and so
// sorts before U+FF5E.
int compareUtf16(std::string_view a, std::string_view b) noexcept {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const char32_t x = decodeNext(a, i);
    const char32_t y = decodeNext(b, j);
    if (x == y) {
      continue;
    }
    // Two different code points differ in their first unit, or share a high surrogate
    // and differ in the low one.
    const char16_t hx = highUnit(x);
    const char16_t hy = highUnit(y);
    if (hx != hy) {
      return hx < hy ? -1 : 1;
    }
    return lowUnit(x) < lowUnit(y) ? -1 : 1;
  }
  // When one text is a prefix of the other, the shorter sorts first.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  // Only malformed texts (read as U+FFFD) get here unequal; order them by bytes so that
  // the order stays consistent with equality.
  return a.compare(b) < 0 ? -1 : (a.compare(b) > 0 ? 1 : 0);
}

}  // namespace ostrevane::text

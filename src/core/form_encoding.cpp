/*
 * Converts between query text and name-value pairs. Parsing splits at the separators before it
 * decodes, so "%26" becomes an "&" inside a name or value and does not end the pair; formatting
 * encodes each side before it adds the separators. Both directions repair malformed UTF-8, so such
 * bytes do not survive a round trip.
 */
#include "core/form_encoding.hpp"

#include "text/ascii.hpp"
#include "text/utf8.hpp"

namespace ostrevane::core {

namespace {

constexpr bool isUnreserved(char c) noexcept {
  return text::isAsciiAlphanumeric(c) || c == '-' || c == '.' || c == '_' || c == '*';
}

}  // namespace

std::string formEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Malformed UTF-8 is first read as U+FFFD, as a text of the platform would hold it.
  const std::string valid = text::toValidUtf8(text);
  std::string out;
  out.reserve(valid.size());
  for (const char c : valid) {
    if (isUnreserved(c)) {
      out.push_back(c);
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      // Where char is signed, a byte such as 0xC3 would be negative and index outside kHex;
      // unsigned, it gives 12 and 3, written "%C3".
      const auto byte = static_cast<unsigned char>(c);
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    }
  }
  return out;
}

std::string formDecode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // -1 marks a missing or invalid digit. In "%41" the digits 4 and 1 give 65, "A"; a text ending
    // in "%4" fails the bound and keeps its "%".
    const int high = i + 2 < text.size() ? text::hexDigitValue(text[i + 1]) : -1;
    const int low = i + 2 < text.size() ? text::hexDigitValue(text[i + 2]) : -1;
    if (c == '+') {
      bytes.push_back(' ');
    } else if (c == '%' && high >= 0 && low >= 0) {
      bytes.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else {
      bytes.push_back(c);
    }
  }
  // Repair waits until all bytes are gathered, since one character may span several escapes, as in
  // "%C3%A9".
  return text::toValidUtf8(bytes);
}

std::vector<QueryPair> parseQuery(std::string_view query) {
  std::vector<QueryPair> pairs;
  // Without this return the loop would produce one pair with an empty name.
  if (query.empty()) {
    return pairs;
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t amp = query.find('&', start);
    const std::string_view piece =
        query.substr(start, amp == std::string_view::npos ? amp : amp - start);
    const std::size_t eq = piece.find('=');
    if (eq == std::string_view::npos) {
      pairs.push_back({formDecode(piece), std::nullopt});
    } else {
      pairs.push_back({formDecode(piece.substr(0, eq)), formDecode(piece.substr(eq + 1))});
    }
    if (amp == std::string_view::npos) {
      break;
    }
    start = amp + 1;
  }
  return pairs;
}

std::string formatQuery(const std::vector<QueryPair>& pairs) {
  std::string out;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (i > 0) {
      out.push_back('&');
    }
    out += formEncode(pairs[i].name);
    // A present but empty value keeps its "=", so "a=" and "a" stay distinct.
    if (pairs[i].value) {
      out.push_back('=');
      out += formEncode(*pairs[i].value);
    }
  }
  return out;
}

}  // namespace ostrevane::core

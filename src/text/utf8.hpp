#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 text as the rest of the program sees it. Lengths and order are those of the
// UTF-16 form of the text, because the service and the file formats count that way.
// Malformed input is read as if every maximal ill-formed subsequence were U+FFFD
// (the Unicode "maximal subpart" practice), so no function here fails on bad bytes.
namespace ostrevane::text {

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// Decodes the code point starting at `pos` (which must be < text.size()) and advances
// `pos` past it; a malformed sequence yields U+FFFD and advances past its maximal subpart.
char32_t decodeNext(std::string_view text, std::size_t& pos) noexcept;

// Appends the UTF-8 form of `codePoint`; surrogates and values above U+10FFFF become U+FFFD.
void appendUtf8(std::string& out, char32_t codePoint);

// True when `bytes` is well-formed UTF-8 (no surrogates, no overlong forms).
bool isValidUtf8(std::string_view bytes) noexcept;

// `bytes` as well-formed UTF-8, every malformed sequence replaced by U+FFFD.
std::string toValidUtf8(std::string_view bytes);

// The code points of `bytes`, every malformed sequence read as U+FFFD.
std::u32string decodeUtf8Lossy(std::string_view bytes);

// Number of UTF-16 code units of the text (a code point above U+FFFF counts 2).
std::size_t utf16Length(std::string_view text) noexcept;

// The text's UTF-16 code units.
std::u16string toUtf16(std::string_view text);

// Compares two texts by their UTF-16 code units, lexicographically, a proper prefix
// first: negative, zero or positive. (This differs from byte order for code points
// above U+FFFF against U+E000..U+FFFF.)
int compareUtf16(std::string_view a, std::string_view b) noexcept;

}  // namespace ostrevane::text

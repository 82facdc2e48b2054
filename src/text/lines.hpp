#pragma once

#include <string_view>
#include <vector>

namespace ostrevane::text {

// The lines of `text`, each ended by LF, CR or CR LF (not included); a line end at the very
// end adds no empty line, and a last line without one is still a line. Views into `text`.
std::vector<std::string_view> splitLines(std::string_view text);

// True when `text` holds a line terminator as regular expressions know them (the characters
// that "." does not match): LF, CR, U+0085, U+2028 or U+2029.
bool holdsLineTerminator(std::string_view text) noexcept;

}  // namespace ostrevane::text

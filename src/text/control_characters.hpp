#pragma once

#include <string>
#include <string_view>

namespace ostrevane::text {

// `text` with every control character written as "%XX" per byte of its UTF-8 form (upper-case
// hex), as a URI would carry it, so that text from outside can go to a terminal or CI log without
// breaking a line or driving the terminal. Control characters are C0 (U+0000..U+001F), DEL
// (U+007F) and C1 (U+0080..U+009F, in UTF-8 the two bytes C2 80..C2 9F). A byte 0x80..0x9F that
// is not part of well-formed UTF-8 is escaped as well, since a terminal reading 8-bit text takes
// it for a C1 control. Every other byte, "%" included, is left as it is.
std::string escapeControlCharacters(std::string_view text);

}  // namespace ostrevane::text

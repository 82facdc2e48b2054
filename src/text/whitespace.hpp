#pragma once

#include <string_view>

// The program's one notion of whitespace, used wherever text is trimmed or tested for
// blankness: Unicode space, line and paragraph separators (Zs, Zl, Zp, the no-break spaces
// included) and the controls U+0009..U+000D and U+001C..U+001F. U+0085 and U+200B are not.
namespace ostrevane::text {

bool isWhitespace(char32_t codePoint) noexcept;

// `text` without leading and trailing whitespace (a view into `text`).
std::string_view trim(std::string_view text) noexcept;

// True when `text` is empty or only whitespace.
bool isBlank(std::string_view text) noexcept;

}  // namespace ostrevane::text

#pragma once

#include <string>
#include <string_view>

#include "util/json_value.hpp"

// The text forms of JSON trees that the codecs write.
namespace ostrevane::util {

// The tree without any white space between tokens. Object members whose value is null are
// left out together with their names; null array elements are written as null.
std::string toCompactJson(const JsonValue& tree);

// The tree with layout: every member and element on its own line, indented by four blanks
// per level, ": " after a name, "{}" and "[]" for empty containers, lines separated by a
// line feed and no line break after the last closing bracket. Null members are left out.
std::string toPrettyJson(const JsonValue& tree);

// Appends `text` as a JSON string: the quotation mark, the reverse solidus, every character
// below U+0020, U+2028 and U+2029 escaped (lower-case hexadecimal), everything else as it
// is. Malformed UTF-8 is written as U+FFFD, so the output is always well-formed.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace ostrevane::util

#pragma once

#include <string>

// The in-line command lines of test output and their commands. The folder is "inline"; the
// namespace is in_line, "inline" being a keyword.
namespace ostrevane::cli::in_line {

// Reads a value of metric's --value as the nearest double. Accepted, after the characters
// U+0000..U+0020 are dropped at both ends: an optional sign, then "NaN", "Infinity", a decimal
// (digits with an optional point and fraction, or a point and digits; an optional exponent
// e/E with optional sign) or a hexadecimal significand ("0x"/"0X", hex digits as above) with a
// required binary exponent p/P; either number form may end in f, F, d or D. Magnitudes beyond
// the double range become an infinity or zero. Anything else throws std::invalid_argument
// "<text> is not a valid floating point value".
double metricValue(const std::string& text);

}  // namespace ostrevane::cli::in_line

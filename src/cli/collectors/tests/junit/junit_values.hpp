#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// How the attribute texts of a JUnit report become event values.
namespace ostrevane::cli::collectors::junit {

// A decimal number of seconds ([+-] digits [. digits] [(e|E) [+-] digits], at least one digit
// before the exponent, nothing around it) as milliseconds, truncated toward zero by exact
// decimal arithmetic: "1.005" gives 1005, "-0.0015" gives -1. Nothing for any other text, for an
// exponent or scale beyond what a decimal of 32-bit scale holds, and for a result beyond 64 bits
// ("1e999999999"). Allocates nothing, whatever the length of the text.
std::optional<std::int64_t> asMillis(std::string_view seconds) noexcept;

// The strict local form "yyyy-MM-dd'T'HH:mm:ss" (four-digit year, no fraction, no zone) taken in
// UTC, as milliseconds since the Unix epoch; nothing for any other text. A day past the end of
// its month (up to 31) becomes the month's last day, and 24:00:00 the next day's midnight.
std::optional<std::int64_t> localTimestampMillis(std::string_view text) noexcept;

// `name` unless it is blank, else `id` unless it is blank, else the empty text.
std::string nameOrId(std::string_view name, std::string_view id);

// The parts that are not blank joined by " - "; the empty text when both are blank.
std::string suiteName(std::string_view rootName, std::string_view ownName);

// The text of a failed case: "message " when the message is not blank, "(type)" when the type
// is not blank, a line feed between these and a body that is not blank, then the body. The
// texts are used unchanged; the result may be empty.
std::string failureMessage(std::string_view message, std::string_view type, std::string_view body);

}  // namespace ostrevane::cli::collectors::junit

/*
 * Parses signed 64-bit decimal text strictly, rejecting blanks, stray characters and out-of-range
 * values with one error that quotes the whole input.
 */
#include "data/attributes/attribute_conversions.hpp"

#include <limits>

namespace ostrevane::data::attributes {

std::int64_t parseAttributeInteger(std::string_view text) {
  auto fail = [&]() { return NumberFormat("For input string: \"" + std::string(text) + "\""); };
  std::size_t at = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    at = 1;
  }
  // Catches both empty text and a lone sign.
  if (at == text.size()) {
    throw fail();
  }
  // Accumulate as a negative number: its range holds the magnitude of INT64_MIN.
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  std::int64_t value = 0;
  for (; at < text.size(); ++at) {
    char c = text[at];
    if (c < '0' || c > '9') {
      throw fail();
    }
    auto digit = static_cast<std::int64_t>(c - '0');
    // Tests before multiplying, since signed overflow is undefined. At -922337203685477580, digit
    // 8 passes and yields INT64_MIN, while digit 9 fails.
    if (value < (kMin + digit) / 10) {
      throw fail();
    }
    value = value * 10 - digit;
  }
  if (!negative) {
    // INT64_MIN has no positive counterpart, so unsigned "9223372036854775808" is rejected.
    if (value == kMin) {
      throw fail();
    }
    value = -value;
  }
  return value;
}

}  // namespace ostrevane::data::attributes

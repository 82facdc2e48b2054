/*
 * Turns decimal text into a signed 64-bit integer, checking for overflow before each digit is
 * added so that the accumulator never wraps.
 */
#include "port/value_factory.hpp"

#include <limits>

namespace ostrevane::port {

std::int64_t parseLong(std::string_view text) {
  const auto fail = [&] { throw NumberFormat("For input string: \"" + std::string(text) + "\""); };
  std::size_t pos = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    pos = 1;
  }
  // Rejects empty text and a lone sign.
  if (pos == text.size()) {
    fail();
  }
  // Accumulate the magnitude as unsigned; the negative range is one larger.
  const std::uint64_t limit =
      negative ? std::uint64_t{1} << 63
               : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  std::uint64_t magnitude = 0;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c < '0' || c > '9') {
      fail();
    }
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests magnitude * 10 + digit > limit without computing it. For a positive number at
    // 922337203685477580, the digit 7 passes and 8 fails.
    if (magnitude > (limit - digit) / 10) {
      fail();
    }
    magnitude = magnitude * 10 + digit;
  }
  if (negative) {
    // A magnitude of 2^63 does not fit in int64_t, so it cannot be cast and then negated like the
    // others.
    return magnitude == (std::uint64_t{1} << 63) ? std::numeric_limits<std::int64_t>::min()
                                                 : -static_cast<std::int64_t>(magnitude);
  }
  return static_cast<std::int64_t>(magnitude);
}

}  // namespace ostrevane::port

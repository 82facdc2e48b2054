#include "util/double_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "text/error_kinds.hpp"

namespace ostrevane::util {

namespace {

// The digits and decimal exponent of the text of a finite, non-zero magnitude: the value
// is d1.d2d3... * 10^exponent, trailing zeros removed (at least one digit stays).
struct ShortestDecimal {
  std::string digits;
  int exponent = 0;
};

ShortestDecimal shortestDecimal(double magnitude) {
  // to_chars without a precision gives the shortest text that reads back exactly, the one
  // nearest to the value among equally short candidates.
  char buffer[64];
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
  if (end - buffer < 3 || buffer[1] != '.') {
    // One digit is the shortest, but the JVM picks among two-digit decimals then: the one
    // nearest to the value, when it too reads back exactly (4.9E-324, not 5.0E-324).
    char two[64];
    auto [twoEnd, twoError] =
        std::to_chars(two, two + sizeof two, magnitude, std::chars_format::scientific, 1);
    double back = 0;
    std::from_chars(two, twoEnd, back);
    if (back == magnitude) {
      std::copy(two, twoEnd, buffer);
      end = buffer + (twoEnd - two);
    }
  }
  std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  const std::size_t e = text.find('e');
  ShortestDecimal result;
  for (char c : text.substr(0, e)) {
    if (c != '.') {
      result.digits += c;
    }
  }
  while (result.digits.size() > 1 && result.digits.back() == '0') {
    result.digits.pop_back();
  }
  std::string_view exponent = text.substr(e + 1);
  if (!exponent.empty() && exponent.front() == '+') {
    exponent.remove_prefix(1);
  }
  std::from_chars(exponent.data(), exponent.data() + exponent.size(), result.exponent);
  return result;
}

}  // namespace

std::string doubleText(double value) {
  if (std::isnan(value)) {
    return "NaN";
  }
  if (std::isinf(value)) {
    return value > 0 ? "Infinity" : "-Infinity";
  }
  std::string text = std::signbit(value) ? "-" : "";
  const double magnitude = std::fabs(value);
  if (magnitude == 0.0) {
    return text + "0.0";
  }
  const ShortestDecimal decimal = shortestDecimal(magnitude);
  const std::string& digits = decimal.digits;
  if (magnitude >= 1e-3 && magnitude < 1e7) {
    const int point = decimal.exponent + 1;  // digits before the point
    if (point <= 0) {
      text += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
      text += digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0') + ".0";
    } else {
      text += digits.substr(0, static_cast<std::size_t>(point)) + "." +
              digits.substr(static_cast<std::size_t>(point));
    }
    return text;
  }
  text += digits.substr(0, 1) + "." + (digits.size() > 1 ? digits.substr(1) : "0");
  return text + "E" + std::to_string(decimal.exponent);
}

port::Decimal decimalOf(double value) {
  if (!std::isfinite(value)) {
    throw NumberFormat(std::string("Character ") + (std::isnan(value) ? "N" : "I") +
                       " is neither a decimal digit number, decimal point, nor \"e\" notation "
                       "exponential mark.");
  }
  return port::Decimal::parse(doubleText(value == 0.0 ? 0.0 : value));
}

}  // namespace ostrevane::util

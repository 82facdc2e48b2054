#include "cli/inline/metric_value.hpp"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace ostrevane::cli::in_line {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Where the first significant digit of a significand stands, counted in digits from the point
// (0 for the units digit, -1 for the first fraction digit); nothing when every digit is zero.
struct Significand {
  std::optional<std::int64_t> leadingPosition;
  std::size_t end = 0;  // just past the significand
};

template <class IsDigit>
std::optional<Significand> readSignificand(std::string_view text, IsDigit isDigitOf) {
  Significand significand;
  std::size_t pos = 0;
  std::size_t digits = 0;
  std::int64_t integerDigits = 0;
  std::optional<std::size_t> firstNonZero;  // its index among all digits
  bool point = false;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (isDigitOf(c)) {
      if (!firstNonZero && c != '0') {
        firstNonZero = digits;
      }
      ++digits;
      if (!point) {
        ++integerDigits;
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) {
    return std::nullopt;
  }
  if (firstNonZero) {
    significand.leadingPosition = integerDigits - 1 - static_cast<std::int64_t>(*firstNonZero);
  }
  significand.end = pos;
  return significand;
}

// [+-] digits, the whole of `text`; the value saturates far beyond any double's exponent.
std::optional<std::int64_t> readExponent(std::string_view text) {
  std::size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  if (pos == text.size()) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  for (; pos < text.size(); ++pos) {
    if (!isDigit(text[pos])) {
      return std::nullopt;
    }
    value = std::min<std::int64_t>(value * 10 + (text[pos] - '0'), 1'000'000'000);
  }
  return negative ? -value : value;
}

// The magnitude of a decimal or (without its "0x") hexadecimal number whose grammar has been
// checked; `scale` is the significand's digit weight (10 or 16) in powers of the exponent's
// base (10 or 2): 1 and 4.
std::optional<double> convert(std::string_view number, std::chars_format format,
                              std::int64_t leadingPosition, std::int64_t exponent,
                              std::int64_t digitWeight) {
  double value = 0;
  const auto [end, error] =
      std::from_chars(number.data(), number.data() + number.size(), value, format);
  if (error == std::errc::result_out_of_range) {
    // Only magnitudes far outside the range are out of it, so where the leading digit stands
    // tells which way: beyond the largest double, or below the smallest.
    return leadingPosition * digitWeight + exponent >= 0 ? std::numeric_limits<double>::infinity()
                                                         : 0.0;
  }
  if (error != std::errc() || end != number.data() + number.size()) {
    return std::nullopt;
  }
  return value;
}

std::optional<double> decimalMagnitude(std::string_view body) {
  const auto significand = readSignificand(body, isDigit);
  if (!significand) {
    return std::nullopt;
  }
  std::int64_t exponent = 0;
  std::string_view rest = body.substr(significand->end);
  if (!rest.empty()) {
    if (rest.front() != 'e' && rest.front() != 'E') {
      return std::nullopt;
    }
    const auto read = readExponent(rest.substr(1));
    if (!read) {
      return std::nullopt;
    }
    exponent = *read;
  }
  if (!significand->leadingPosition) {
    return 0.0;
  }
  return convert(body, std::chars_format::general, *significand->leadingPosition, exponent, 1);
}

// `body` without its "0x".
std::optional<double> hexMagnitude(std::string_view body) {
  const auto significand = readSignificand(body, isHexDigit);
  if (!significand) {
    return std::nullopt;
  }
  std::string_view rest = body.substr(significand->end);
  if (rest.empty() || (rest.front() != 'p' && rest.front() != 'P')) {
    return std::nullopt;  // the binary exponent is required
  }
  const auto exponent = readExponent(rest.substr(1));
  if (!exponent) {
    return std::nullopt;
  }
  if (!significand->leadingPosition) {
    return 0.0;
  }
  return convert(body, std::chars_format::hex, *significand->leadingPosition, *exponent, 4);
}

std::optional<double> magnitude(std::string_view body) {
  if (body == "NaN") {
    return std::numeric_limits<double>::quiet_NaN();
  }
  if (body == "Infinity") {
    return std::numeric_limits<double>::infinity();
  }
  if (!body.empty() && std::string_view("fFdD").find(body.back()) != std::string_view::npos) {
    body.remove_suffix(1);
  }
  if (body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) {
    return hexMagnitude(body.substr(2));
  }
  return decimalMagnitude(body);
}

}  // namespace

double metricValue(const std::string& text) {
  std::string_view value = text;
  while (!value.empty() && static_cast<unsigned char>(value.front()) <= 0x20) {
    value.remove_prefix(1);
  }
  while (!value.empty() && static_cast<unsigned char>(value.back()) <= 0x20) {
    value.remove_suffix(1);
  }
  bool negative = false;
  if (!value.empty() && (value.front() == '+' || value.front() == '-')) {
    negative = value.front() == '-';
    value.remove_prefix(1);
  }
  const std::optional<double> read = magnitude(value);
  if (!read) {
    throw std::invalid_argument(text + " is not a valid floating point value");
  }
  return negative ? -*read : *read;
}

}  // namespace ostrevane::cli::in_line

/*
 * Turns decimal text into a sign, a digit string and a scale, and writes them back with or without
 * an exponent. Parsing gathers the digits without the point and folds the point's position and the
 * exponent into the scale; the private constructor then strips leading zeros and clears the sign
 * of zero. Both writers rely on that form and share one helper to place the point.
 */
#include "port/decimal.hpp"

#include <limits>

#include "text/error_kinds.hpp"

namespace ostrevane::port {

namespace {

bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

[[noreturn]] void fail(std::string_view text, std::string_view reason) {
  throw NumberFormat("Invalid decimal number \"" + std::string(text) +
                     "\": " + std::string(reason));
}

// All-zero input becomes "0", so the digit string is never empty; `toString` takes its first
// character unchecked.
std::string withoutLeadingZeros(std::string digits) {
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) {
    return "0";
  }
  digits.erase(0, first);
  return digits;
}

// The sign and the digits with a "." before the last `scale` of them (zeros put in front as
// needed); the digits alone for scale 0. `scale` is 0 or more.
std::string withPoint(bool negative, const std::string& digits, std::int32_t scale) {
  std::string out = negative ? "-" : "";
  const auto length = static_cast<std::int64_t>(digits.size());
  // "1234" with scale 2 splits after two digits into 12.34, while "15" with scale 3 gets one zero
  // in front and becomes 0.015.
  if (scale == 0) {
    out += digits;
  } else if (length > scale) {
    const auto integerDigits = static_cast<std::size_t>(length - scale);
    out.append(digits, 0, integerDigits);
    out += '.';
    out.append(digits, integerDigits);
  } else {
    out += "0.";
    out.append(static_cast<std::size_t>(scale - length), '0');
    out += digits;
  }
  return out;
}

}  // namespace

Decimal::Decimal(bool negative, std::string digits, std::int32_t scale)
    : m_digits(withoutLeadingZeros(std::move(digits))), m_scale(scale) {
  // Zero carries no sign, so "-0" and "0" compare equal; the scale stays, so "0.00" remains
  // distinct.
  m_negative = negative && m_digits != "0";
}

Decimal::Decimal(std::int64_t unscaled, std::int32_t scale) : m_scale(scale) {
  // The magnitude is taken in unsigned arithmetic, so the minimum value needs no special case.
  std::uint64_t magnitude = static_cast<std::uint64_t>(unscaled);
  if (unscaled < 0) {
    magnitude = ~magnitude + 1;
  }
  m_digits = std::to_string(magnitude);
  m_negative = unscaled < 0;
}

Decimal Decimal::parse(std::string_view text) {
  std::size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  std::string digits;
  std::size_t fractionDigits = 0;
  bool point = false;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (isDigit(c)) {
      digits.push_back(c);
      if (point) ++fractionDigits;
    } else if (c == '.') {
      if (point) fail(text, "more than one decimal point");
      point = true;
    } else {
      break;
    }
  }
  if (digits.empty()) {
    fail(text, "no digits");
  }
  // Scale and exponent are kept in 64 bits; both are bounded below so nothing overflows.
  constexpr std::int64_t kLimit = std::int64_t{1} << 40;
  std::int64_t exponent = 0;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    bool negativeExponent = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
      negativeExponent = text[pos] == '-';
      ++pos;
    }
    const std::size_t exponentStart = pos;
    for (; pos < text.size() && isDigit(text[pos]); ++pos) {
      exponent = exponent * 10 + (text[pos] - '0');
      // Checking after each digit keeps the value at or below 2^40 before the next multiplication
      // by ten.
      if (exponent > kLimit) fail(text, "exponent out of range");
    }
    if (pos == exponentStart) fail(text, "exponent without digits");
    if (negativeExponent) exponent = -exponent;
  }
  if (pos < text.size()) {
    fail(text, "unexpected character at offset " + std::to_string(pos));
  }
  if (fractionDigits > static_cast<std::size_t>(kLimit)) {
    fail(text, "scale out of range");
  }
  // "12.5e3" has digits 125, one fraction digit and exponent 3, giving scale -2, which stands for
  // 12500.
  const std::int64_t scale = static_cast<std::int64_t>(fractionDigits) - exponent;
  if (scale < std::numeric_limits<std::int32_t>::min() ||
      scale > std::numeric_limits<std::int32_t>::max()) {
    fail(text, "scale out of range");
  }
  return Decimal(negative, std::move(digits), static_cast<std::int32_t>(scale));
}

int Decimal::signum() const noexcept {
  if (m_digits == "0") return 0;
  return m_negative ? -1 : 1;
}

std::string Decimal::toString() const {
  const auto length = static_cast<std::int64_t>(m_digits.size());
  // The exponent when one digit stands before the point: 0.0015 has digits 15 and scale 4, so 2 -
  // 1 - 4 = -3 and it is written plainly; with scale 8 the result is -7 and the exponent form is
  // used.
  const std::int64_t adjusted = length - 1 - std::int64_t{m_scale};
  if (m_scale >= 0 && adjusted >= -6) {
    return withPoint(m_negative, m_digits, m_scale);
  }
  std::string out = m_negative ? "-" : "";
  out += m_digits.front();
  if (length > 1) {
    out += '.';
    out.append(m_digits, 1);
  }
  out += 'E';
  // Zero cannot occur here: a negative scale makes `adjusted` at least 1, and otherwise it is
  // below -6.
  out += adjusted > 0 ? "+" : "-";
  out += std::to_string(adjusted > 0 ? adjusted : -adjusted);
  return out;
}

std::string Decimal::toPlainString() const {
  if (m_scale <= 0) {
    if (m_digits == "0") return "0";
    std::string out = m_negative ? "-" : "";
    out += m_digits;
    // Widening before the negation matters, as the smallest 32-bit scale has no positive 32-bit
    // counterpart.
    out.append(static_cast<std::size_t>(-std::int64_t{m_scale}), '0');
    return out;
  }
  return withPoint(m_negative, m_digits, m_scale);
}

}  // namespace ostrevane::port

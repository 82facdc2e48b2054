#include "cli/collectors/tests/junit/junit_values.hpp"

#include <array>
#include <limits>

#include "text/whitespace.hpp"

namespace ostrevane::cli::collectors::junit {

namespace {

constexpr bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

constexpr std::uint64_t kMaxMagnitude = std::uint64_t{1} << 63;  // the magnitude of INT64_MIN

// value * 10 + digit, or nothing beyond `limit`.
constexpr bool appendDigit(std::uint64_t& value, int digit, std::uint64_t limit) noexcept {
  if (value > (limit - static_cast<std::uint64_t>(digit)) / 10) {
    return false;
  }
  value = value * 10 + static_cast<std::uint64_t>(digit);
  return true;
}

}  // namespace

std::optional<std::int64_t> asMillis(std::string_view text) noexcept {
  std::size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  const std::size_t mantissaStart = pos;
  std::size_t digits = 0;
  std::size_t fractionDigits = 0;
  bool point = false;
  for (; pos < text.size(); ++pos) {
    if (isDigit(text[pos])) {
      ++digits;
      if (point) ++fractionDigits;
    } else if (text[pos] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  const std::size_t mantissaEnd = pos;
  if (digits == 0) {
    return std::nullopt;
  }
  // The exponent must fit 64 bits; its digits are read without any intermediate text.
  std::int64_t exponent = 0;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    bool negativeExponent = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
      negativeExponent = text[pos] == '-';
      ++pos;
    }
    const std::size_t exponentStart = pos;
    std::uint64_t magnitude = 0;
    for (; pos < text.size() && isDigit(text[pos]); ++pos) {
      if (!appendDigit(magnitude, text[pos] - '0',
                       static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))) {
        return std::nullopt;
      }
    }
    if (pos == exponentStart) {
      return std::nullopt;
    }
    exponent = negativeExponent ? -static_cast<std::int64_t>(magnitude)
                                : static_cast<std::int64_t>(magnitude);
  }
  if (pos != text.size()) {
    return std::nullopt;
  }
  // A decimal's scale (fraction digits minus exponent) is a 32-bit number, as it is for the
  // arbitrary-precision decimals that reports are written against; beyond it the text is not
  // a decimal number.
  constexpr std::int64_t kMinScale = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMaxScale = std::numeric_limits<std::int32_t>::max();
  if (fractionDigits > static_cast<std::size_t>(kMaxScale)) {
    return std::nullopt;
  }
  const auto fraction = static_cast<std::int64_t>(fractionDigits);
  if ((exponent > 0 && fraction - kMinScale < exponent) ||
      (exponent < 0 && fraction - kMaxScale > exponent)) {
    return std::nullopt;
  }
  // millis = unscaled * 10^(3 - scale), truncated toward zero.
  const std::int64_t shift = 3 - (fraction - exponent);
  const std::uint64_t limit =
      negative ? kMaxMagnitude
               : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

  // The significant digits (leading zeros dropped), read in place across the point.
  std::size_t significant = 0;
  std::size_t firstSignificant = mantissaEnd;
  for (std::size_t i = mantissaStart; i < mantissaEnd; ++i) {
    if (text[i] != '.' && text[i] != '0') {
      firstSignificant = i;
      break;
    }
  }
  for (std::size_t i = firstSignificant; i < mantissaEnd; ++i) {
    if (text[i] != '.') ++significant;
  }
  if (significant == 0) {
    return 0;
  }
  // Digits that stay before the decimal point of the millisecond count.
  std::int64_t keep = static_cast<std::int64_t>(significant) + shift;
  if (keep <= 0) {
    return 0;
  }
  std::uint64_t magnitude = 0;
  std::int64_t taken = 0;
  for (std::size_t i = firstSignificant; i < mantissaEnd && taken < keep; ++i) {
    if (text[i] == '.') continue;
    if (!appendDigit(magnitude, text[i] - '0', limit)) {
      return std::nullopt;
    }
    ++taken;
  }
  // Trailing zeros of a positive shift; 19 of them already exceed 64 bits.
  for (; taken < keep; ++taken) {
    if (!appendDigit(magnitude, 0, limit)) {
      return std::nullopt;
    }
  }
  if (!negative) {
    return static_cast<std::int64_t>(magnitude);
  }
  return static_cast<std::int64_t>(~magnitude + 1);
}

namespace {

constexpr bool isLeapYear(std::int64_t year) noexcept {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

constexpr int daysInMonth(std::int64_t year, int month) noexcept {
  constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
constexpr std::int64_t daysFromCivil(std::int64_t year, int month, int day) noexcept {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// The digits at [pos, pos + count) as a number, or -1.
int digitsAt(std::string_view text, std::size_t pos, std::size_t count) noexcept {
  int value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (!isDigit(text[i])) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::optional<std::int64_t> localTimestampMillis(std::string_view text) noexcept {
  // yyyy-MM-ddTHH:mm:ss
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':') {
    return std::nullopt;
  }
  const int year = digitsAt(text, 0, 4);
  const int month = digitsAt(text, 5, 2);
  int day = digitsAt(text, 8, 2);
  const int hour = digitsAt(text, 11, 2);
  const int minute = digitsAt(text, 14, 2);
  const int second = digitsAt(text, 17, 2);
  // Year 0 is no year of the common era.
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 24 ||
      minute < 0 || minute > 59 || second < 0 || second > 59) {
    return std::nullopt;
  }
  if (hour == 24 && (minute != 0 || second != 0)) {
    return std::nullopt;
  }
  // The smart resolution of a date-time pattern: the 31st of a short month is its last day.
  day = std::min(day, daysInMonth(year, month));
  const std::int64_t days = daysFromCivil(year, month, day);
  const std::int64_t secondsOfDay = std::int64_t{hour} * 3600 + minute * 60 + second;
  return (days * 86400 + secondsOfDay) * 1000;
}

std::string nameOrId(std::string_view name, std::string_view id) {
  if (!text::isBlank(name)) return std::string(name);
  if (!text::isBlank(id)) return std::string(id);
  return {};
}

std::string suiteName(std::string_view rootName, std::string_view ownName) {
  const bool root = !text::isBlank(rootName);
  const bool own = !text::isBlank(ownName);
  std::string out;
  if (root) out += rootName;
  if (root && own) out += " - ";
  if (own) out += ownName;
  return out;
}

std::string failureMessage(std::string_view message, std::string_view type, std::string_view body) {
  const bool hasMessage = !text::isBlank(message);
  const bool hasType = !text::isBlank(type);
  const bool hasBody = !text::isBlank(body);
  std::string out;
  if (hasMessage) {
    out += message;
    out += ' ';
  }
  if (hasType) {
    out += '(';
    out += type;
    out += ')';
  }
  if ((hasMessage || hasType) && hasBody) out += '\n';
  if (hasBody) out += body;
  return out;
}

}  // namespace ostrevane::cli::collectors::junit

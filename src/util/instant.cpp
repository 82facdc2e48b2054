/*
 * Converts between ISO 8601 text, epoch milliseconds, clock time points and a pair of epoch second
 * and nanosecond. Parsing reads the fields from left to right, checks their ranges, turns the date
 * into a day count and subtracts the offset; printing splits the second into day and time of day
 * and runs the calendar conversion backwards. The second is rounded down on these paths, so that
 * the nanosecond part is never negative, even before 1970.
 */
#include "util/instant.hpp"

#include <optional>
#include <stdexcept>

#include "text/error_kinds.hpp"

namespace ostrevane::util {

namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;
// -1000000000-01-01T00:00:00Z and 1000000000-12-31T23:59:59Z, the range of instants.
constexpr std::int64_t kMinSecond = -31'557'014'167'219'200;
constexpr std::int64_t kMaxSecond = 31'556'889'864'403'199;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  // The year is counted from March, so January and February belong to the year before and a leap
  // day comes last, where it shifts no other month.
  year -= month <= 2 ? 1 : 0;
  // Integer division truncates toward zero, so negative years are lowered by 399 first to round
  // down: year -1 gives era -1 and year 399 of that era.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  // The term (153 * m + 2) / 5 is the number of days before month m counted from March: 31 for
  // April (m = 1), 61 for May (m = 2).
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146'097 + static_cast<std::int64_t>(dayOfEra) - 719'468;
}

struct Civil {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

Civil civilFromDays(std::int64_t days) {
  days += 719'468;
  const std::int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146'097);
  // Leap days are taken out before dividing by 365. The last term matters only on day 146,096, the
  // leap day that ends the era, which would otherwise land in year 400 instead of 399.
  const unsigned yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned mp = (5 * dayOfYear + 2) / 153;
  const unsigned day = dayOfYear - (153 * mp + 2) / 5 + 1;
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = static_cast<std::int64_t>(yearOfEra) + era * 400;
  return {month <= 2 ? year + 1 : year, month, day};
}

bool isLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, since it indexes the table; parse() tests that before it calls here.
unsigned daysInMonth(std::int64_t year, unsigned month) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

class InstantParser {
 public:
  explicit InstantParser(std::string_view text) : m_text(text) {}

  std::optional<Instant> parse() {
    std::int64_t year = 0;
    bool negativeYear = false;
    std::size_t minYearDigits = 4;
    std::size_t maxYearDigits = 4;
    if (peekIs('+') || peekIs('-')) {
      negativeYear = m_text[m_pos] == '-';
      // A "+" needs at least five digits, so "+2024" is refused while "-2024" is read.
      minYearDigits = negativeYear ? 4 : 5;
      maxYearDigits = 10;
      ++m_pos;
    }
    if (!digits(minYearDigits, maxYearDigits, year)) {
      return std::nullopt;
    }
    if (year > 1'000'000'000) {
      return std::nullopt;
    }
    if (negativeYear) {
      year = -year;
    }
    std::int64_t month = 0;
    std::int64_t day = 0;
    std::int64_t hour = 0;
    std::int64_t minute = 0;
    std::int64_t second = 0;
    if (!literal('-') || !digits(2, 2, month) || !literal('-') || !digits(2, 2, day) ||
        !(literal('T') || literal('t')) || !digits(2, 2, hour) || !literal(':') ||
        !digits(2, 2, minute) || !literal(':') || !digits(2, 2, second)) {
      return std::nullopt;
    }
    std::int64_t nano = 0;
    if (literal('.')) {
      const std::size_t start = m_pos;
      if (!digits(1, 9, nano)) {
        return std::nullopt;
      }
      // Scales the digits read to nanoseconds: ".5" reads as 5 with one digit, and eight
      // multiplications make it 500,000,000.
      for (std::size_t n = m_pos - start; n < 9; ++n) {
        nano *= 10;
      }
    }
    std::int64_t offset = 0;
    if (!(literal('Z') || literal('z'))) {
      if (!(peekIs('+') || peekIs('-'))) {
        return std::nullopt;
      }
      const bool negative = m_text[m_pos++] == '-';
      std::int64_t offsetHours = 0;
      std::int64_t offsetMinutes = 0;
      std::int64_t offsetSeconds = 0;
      if (!digits(2, 2, offsetHours)) {
        return std::nullopt;
      }
      if (literal(':')) {
        if (!digits(2, 2, offsetMinutes)) {
          return std::nullopt;
        }
        if (literal(':') && !digits(2, 2, offsetSeconds)) {
          return std::nullopt;
        }
      }
      if (offsetMinutes > 59 || offsetSeconds > 59) {
        return std::nullopt;
      }
      // The hours need no check of their own, because the total is bounded: "+18:00" gives 64,800
      // and passes, "+18:01" does not.
      offset = offsetHours * 3600 + offsetMinutes * 60 + offsetSeconds;
      if (offset > 18 * 3600) {
        return std::nullopt;
      }
      if (negative) {
        offset = -offset;
      }
    }
    if (m_pos != m_text.size()) {
      return std::nullopt;
    }
    // The order matters: the month is known to be valid before daysInMonth uses it. Hour and
    // second wait until the two special cases below have been handled.
    if (month < 1 || month > 12 || day < 1 ||
        day > daysInMonth(year, static_cast<unsigned>(month)) || minute > 59) {
      return std::nullopt;
    }
    // Both cases look at the time as written, before the offset is applied. "2024-05-06T24:00:00Z"
    // becomes midnight of May 7.
    std::int64_t extraDays = 0;
    if (hour == 24 && minute == 0 && second == 0 && nano == 0) {
      // The end of the day, as ISO 8601 allows.
      hour = 0;
      extraDays = 1;
    } else if (hour == 23 && minute == 59 && second == 60) {
      // A leap second reads as the last second of the day.
      second = 59;
    }
    // Hour 24 or second 60 in any other combination ends here, such as "24:00:01" or "12:00:60".
    if (hour > 23 || second > 59) {
      return std::nullopt;
    }
    const std::int64_t days =
        daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + extraDays;
    const std::int64_t seconds =
        days * kSecondsPerDay + hour * 3600 + minute * 60 + second - offset;
    // Tested after the offset, which can move a time across the limit:
    // "+1000000000-12-31T23:59:59-01:00" lies an hour past the maximum and fails.
    if (seconds < kMinSecond || seconds > kMaxSecond) {
      return std::nullopt;
    }
    return Instant(seconds, static_cast<std::int32_t>(nano));
  }

 private:
  bool peekIs(char c) const { return m_pos < m_text.size() && m_text[m_pos] == c; }

  bool literal(char c) {
    if (peekIs(c)) {
      ++m_pos;
      return true;
    }
    return false;
  }

  // Takes at most max digits and leaves a longer run for the next literal to reject. Callers ask
  // for ten at the most, so the value cannot overflow. After a failure the position may have
  // moved, so the parse must be given up.
  bool digits(std::size_t min, std::size_t max, std::int64_t& value) {
    value = 0;
    std::size_t count = 0;
    while (count < max && m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9') {
      value = value * 10 + (m_text[m_pos] - '0');
      ++m_pos;
      ++count;
    }
    return count >= min;
  }

  std::string_view m_text;
  std::size_t m_pos = 0;
};

void appendPadded(std::string& out, std::int64_t value, std::size_t width) {
  const std::string digits = std::to_string(value);
  if (digits.size() < width) {
    out.append(width - digits.size(), '0');
  }
  out += digits;
}

}  // namespace

Instant::Instant(std::int64_t epochSecond, std::int32_t nano)
    : m_epochSecond(epochSecond), m_nano(nano) {
  if (nano < 0 || nano > 999'999'999) {
    throw std::out_of_range("Instant: nanoseconds out of range");
  }
}

Instant Instant::ofEpochMilli(std::int64_t epochMilli) {
  std::int64_t seconds = epochMilli / 1000;
  std::int64_t millis = epochMilli % 1000;
  // The remainder takes the sign of the input, so a negative one borrows a second: -1 becomes
  // second -1 with 999 milliseconds.
  if (millis < 0) {
    millis += 1000;
    --seconds;
  }
  return Instant(seconds, static_cast<std::int32_t>(millis * 1'000'000));
}

Instant Instant::fromTimePoint(std::chrono::system_clock::time_point point) {
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(point.time_since_epoch());
  // floor, unlike duration_cast, rounds down before 1970 too, which keeps the remainder within the
  // range the constructor accepts.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(nanos);
  return Instant(seconds.count(), static_cast<std::int32_t>((nanos - seconds).count()));
}

Instant Instant::parse(std::string_view text) {
  if (auto instant = InstantParser(text).parse()) {
    return *instant;
  }
  throw InvalidArgument("Text '" + std::string(text) + "' could not be parsed as an instant");
}

// Dropping the sub-millisecond part rounds down for negative seconds as well: second -1 with nano
// 999,500,000 gives -1000 + 999 = -1.
std::int64_t Instant::toEpochMilli() const noexcept {
  // Two's complement wrapping, as the program's arithmetic is defined.
  const auto millis = static_cast<std::uint64_t>(m_epochSecond) * 1000U +
                      static_cast<std::uint64_t>(m_nano / 1'000'000);
  return static_cast<std::int64_t>(millis);
}

std::string Instant::toString() const {
  std::int64_t days = m_epochSecond / kSecondsPerDay;
  std::int64_t secondOfDay = m_epochSecond % kSecondsPerDay;
  // Second -1 becomes day -1 and second of day 86,399, that is 1969-12-31T23:59:59Z.
  if (secondOfDay < 0) {
    secondOfDay += kSecondsPerDay;
    --days;
  }
  const Civil civil = civilFromDays(days);
  std::string out;
  if (civil.year > 9999) {
    out += '+';
    out += std::to_string(civil.year);
  } else if (civil.year < 0) {
    out += '-';
    // The sign is written apart so that the zeros follow it: year -5 gives "-0005".
    appendPadded(out, -civil.year, 4);
  } else {
    appendPadded(out, civil.year, 4);
  }
  out += '-';
  appendPadded(out, civil.month, 2);
  out += '-';
  appendPadded(out, civil.day, 2);
  out += 'T';
  appendPadded(out, secondOfDay / 3600, 2);
  out += ':';
  appendPadded(out, secondOfDay / 60 % 60, 2);
  out += ':';
  appendPadded(out, secondOfDay % 60, 2);
  if (m_nano != 0) {
    out += '.';
    // 500,000,000 gives ".500", 1,500,000 gives ".001500" and 1,500 gives ".000001500".
    if (m_nano % 1'000'000 == 0) {
      appendPadded(out, m_nano / 1'000'000, 3);
    } else if (m_nano % 1000 == 0) {
      appendPadded(out, m_nano / 1000, 6);
    } else {
      appendPadded(out, m_nano, 9);
    }
  }
  out += 'Z';
  return out;
}

}  // namespace ostrevane::util

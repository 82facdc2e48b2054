#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace ostrevane::util {

// A point on the UTC time line: seconds since 1970-01-01T00:00:00Z and nanoseconds within
// the second (0 to 999,999,999). Parsed instants lie in the years -1,000,000,000 to
// 1,000,000,000, well beyond the range of std::chrono's nanosecond clocks.
class Instant {
 public:
  constexpr Instant() = default;
  // Throws std::out_of_range when `nano` is outside 0..999,999,999.
  Instant(std::int64_t epochSecond, std::int32_t nano);

  static Instant ofEpochMilli(std::int64_t epochMilli);
  static Instant fromTimePoint(std::chrono::system_clock::time_point point);

  // ISO 8601 in UTC: a date ("yyyy-MM-dd"; a "-" for years before 0000, a "+" and five to
  // ten digits for years beyond 9999), "T", "HH:mm:ss", an optional fraction of 1 to 9
  // digits, then "Z" or an offset (+HH, +HH:mm or +HH:mm:ss, at most 18 hours), which is
  // folded into the instant. Letters are matched without regard to case. Throws
  // InvalidArgument "Text '<text>' could not be parsed as an instant" for anything else.
  static Instant parse(std::string_view text);

  std::int64_t epochSecond() const noexcept { return m_epochSecond; }
  std::int32_t nano() const noexcept { return m_nano; }
  // Milliseconds since the epoch, rounded toward negative infinity (wraps on overflow).
  std::int64_t toEpochMilli() const noexcept;

  // "2024-05-06T07:08:09Z": seconds always, a fraction only when not zero and then of 3, 6
  // or 9 digits, whichever is the shortest exact one.
  std::string toString() const;

  auto operator<=>(const Instant&) const = default;

 private:
  std::int64_t m_epochSecond = 0;
  std::int32_t m_nano = 0;
};

}  // namespace ostrevane::util

/*
 * Reads the system clock in microseconds and derives milliseconds and UTC text from such values,
 * rounding down so that instants before the epoch come out right too.
 */
#include "cli/io/clock.hpp"

#include <fmt/format.h>

#include <chrono>

namespace ostrevane::cli::io {

namespace {
// Rounds toward minus infinity where plain division goes toward zero: for -1 and 1000, q is 0 with
// remainder -1, so the result is -1.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
}  // namespace

std::int64_t Clock::millis() { return floorDiv(nowMicros(), 1000); }

std::int64_t SystemClock::nowMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::string formatUtcMicros(std::int64_t micros) {
  using namespace std::chrono;
  const std::int64_t days = floorDiv(micros, 86'400'000'000LL);
  // Never negative, since days is rounded down: micros = -1 gives day -1 and 86'399'999'999 here,
  // the last microsecond of 1969-12-31.
  const std::int64_t inDay = micros - days * 86'400'000'000LL;
  const year_month_day date{sys_days{std::chrono::days{days}}};
  const std::int64_t seconds = inDay / 1'000'000;
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                     seconds / 3600, (seconds / 60) % 60, seconds % 60, inDay % 1'000'000);
}

}  // namespace ostrevane::cli::io

#pragma once

#include <cstdint>
#include <string>

namespace ostrevane::cli::io {

// The run's clock: the current instant in UTC.
class Clock {
 public:
  virtual ~Clock() = default;

  // Microseconds since the Unix epoch.
  virtual std::int64_t nowMicros() = 0;

  // Milliseconds since the Unix epoch (rounded down).
  std::int64_t millis();
};

// The system's real-time clock.
class SystemClock final : public Clock {
 public:
  std::int64_t nowMicros() override;
};

// "yyyy-MM-dd'T'HH:mm:ss.SSSSSS'Z'" of an instant given in microseconds since the epoch (UTC).
std::string formatUtcMicros(std::int64_t micros);

}  // namespace ostrevane::cli::io

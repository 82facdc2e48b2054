#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "data/data_event_status.hpp"

namespace ostrevane::cli::collectors::junit {

// The running totals of one test class within one suite: the timestamp of its first case, the
// sum of its cases' durations and the count of its cases by status.
struct TestStats {
  std::string suite;
  std::string className;
  std::int64_t timestamp = 0;
  std::int64_t duration = 0;
  std::int64_t successfulCount = 0;
  std::int64_t failedCount = 0;
  std::int64_t skippedCount = 0;

  // These totals with one more case of `duration` and `status` (successful, failed or
  // skipped). Sums wrap around in two's complement.
  TestStats withCase(std::int64_t caseDuration, data::DataEventStatus status) const;

  // "TestStats(suite=…, className=…, timestamp=…, duration=…, successfulCount=…,
  // failedCount=…, skippedCount=…)"
  std::string toString() const;

  friend bool operator==(const TestStats&, const TestStats&) = default;
};

std::size_t hashValue(const TestStats& stats);

// The status of a class or suite from its counts: failed if any case failed, else successful if
// any succeeded, else skipped if any was skipped, else successful.
data::DataEventStatus aggregateStatus(std::int64_t successfulCount, std::int64_t failedCount,
                                      std::int64_t skippedCount);

}  // namespace ostrevane::cli::collectors::junit

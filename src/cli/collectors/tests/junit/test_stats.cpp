/*
 * Adds finished cases to the running totals of a class and turns counts into one status. withCase
 * leaves its object as it was and returns a changed copy, so the caller must keep the result.
 * hashValue covers the same seven fields that operator== compares, so equal totals hash alike.
 */
#include "cli/collectors/tests/junit/test_stats.hpp"

#include <functional>

#include "data/builders/wrapping.hpp"

namespace ostrevane::cli::collectors::junit {

using data::builders::wrappingAdd;

TestStats TestStats::withCase(std::int64_t caseDuration, data::DataEventStatus status) const {
  TestStats next = *this;
  next.duration = wrappingAdd(duration, caseDuration);
  switch (status) {
    case data::DataEventStatus::failed:
      next.failedCount = wrappingAdd(failedCount, 1);
      break;
    case data::DataEventStatus::skipped:
      next.skippedCount = wrappingAdd(skippedCount, 1);
      break;
    // Any status other than failed or skipped lands here, so a call adds to exactly one of the
    // three counts.
    default:
      next.successfulCount = wrappingAdd(successfulCount, 1);
      break;
  }
  return next;
}

std::string TestStats::toString() const {
  return "TestStats(suite=" + suite + ", className=" + className +
         ", timestamp=" + std::to_string(timestamp) + ", duration=" + std::to_string(duration) +
         ", successfulCount=" + std::to_string(successfulCount) +
         ", failedCount=" + std::to_string(failedCount) +
         ", skippedCount=" + std::to_string(skippedCount) + ")";
}

std::size_t hashValue(const TestStats& stats) {
  std::size_t seed = std::hash<std::string>{}(stats.suite);
  const auto combine = [&seed](std::size_t h) {
    // Mixing in the shifted seed makes the order of the fields matter, not just their values.
    seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  };
  combine(std::hash<std::string>{}(stats.className));
  for (const std::int64_t v : {stats.timestamp, stats.duration, stats.successfulCount,
                               stats.failedCount, stats.skippedCount}) {
    combine(std::hash<std::int64_t>{}(v));
  }
  return seed;
}

data::DataEventStatus aggregateStatus(std::int64_t successfulCount, std::int64_t failedCount,
                                      std::int64_t skippedCount) {
  // Counts (5, 1, 0) give failed and (0, 0, 3) skipped. A count that wrapped to a negative number
  // is treated as none.
  if (failedCount >= 1) return data::DataEventStatus::failed;
  if (successfulCount >= 1) return data::DataEventStatus::successful;
  if (skippedCount >= 1) return data::DataEventStatus::skipped;
  return data::DataEventStatus::successful;
}

}  // namespace ostrevane::cli::collectors::junit

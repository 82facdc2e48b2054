/*
 * Holds the message that ends one test, pairing the test's id with its result and two flags that
 * the result does not cover.
 */
#pragma once

#include <cstdint>
#include <tuple>

#include "cli/collectors/tests/dart/events/dart_test_event_type.hpp"
#include "cli/collectors/tests/dart/events/dart_test_result.hpp"
#include "util/json_record.hpp"

namespace ostrevane::cli::collectors::dart {

// "testDone": a test ended.
struct TestDoneEvent {
  static constexpr DartTestEventType kKind = DartTestEventType::testDone;

  std::int64_t time;
  std::int32_t testID;
  DartTestResult result;
  bool hidden;
  // Separate from `result`, because DartTestResult has no value for a skipped test: code that
  // tells skipped tests from passed ones has to look at both fields.
  bool skipped;

  std::int64_t getTime() const { return time; }

  static constexpr auto jsonMembers() {
    using T = TestDoneEvent;
    return std::tuple{util::member("time", &T::time),       util::member("testID", &T::testID),
                      util::member("result", &T::result),   util::member("hidden", &T::hidden),
                      util::member("skipped", &T::skipped), util::ignored("type")};
  }
};

constexpr util::JsonTable jsonTable(const TestDoneEvent*) { return util::JsonTable::Cli; }

}  // namespace ostrevane::cli::collectors::dart

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "cli/collectors/tests/dart/events/dart_test_event_type.hpp"
#include "util/json_record.hpp"

namespace ostrevane::cli::collectors::dart {

// One test suite (a test file on a platform). Nested in "suite" messages; a "type" member
// here is an unknown member.
struct Suite {
  std::int32_t id;
  std::string platform;
  std::optional<std::string> path;

  static constexpr auto jsonMembers() {
    using T = Suite;
    return std::tuple{util::member("id", &T::id), util::member("platform", &T::platform),
                      util::member("path", &T::path)};
  }
};

// "suite": a suite was loaded.
struct SuiteEvent {
  static constexpr DartTestEventType kKind = DartTestEventType::suite;

  std::int64_t time;
  Suite suite;

  std::int64_t getTime() const { return time; }

  static constexpr auto jsonMembers() {
    using T = SuiteEvent;
    return std::tuple{util::member("time", &T::time), util::member("suite", &T::suite),
                      util::ignored("type")};
  }
};

constexpr util::JsonTable jsonTable(const Suite*) { return util::JsonTable::Cli; }
constexpr util::JsonTable jsonTable(const SuiteEvent*) { return util::JsonTable::Cli; }

}  // namespace ostrevane::cli::collectors::dart

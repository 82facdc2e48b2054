/*
 * A plain record for one kind of reporter message, with a compile-time table that ties its JSON
 * keys to its fields.
 */
#pragma once

#include <cstdint>
#include <tuple>

#include "cli/collectors/tests/dart/events/dart_test_event_type.hpp"
#include "util/json_record.hpp"

namespace ostrevane::cli::collectors::dart {

// "allSuites": how many suites the run will load.
struct AllSuitesEvent {
  static constexpr DartTestEventType kKind = DartTestEventType::allSuites;

  std::int64_t time;
  std::int32_t count;

  std::int64_t getTime() const { return time; }

  static constexpr auto jsonMembers() {
    using T = AllSuitesEvent;
    // The "type" label has already picked this record, so it is named here only to be skipped.
    return std::tuple{util::member("time", &T::time), util::member("count", &T::count),
                      util::ignored("type")};
  }
};

constexpr util::JsonTable jsonTable(const AllSuitesEvent*) { return util::JsonTable::Cli; }

}  // namespace ostrevane::cli::collectors::dart

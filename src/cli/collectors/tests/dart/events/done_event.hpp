/*
 * Holds the message that closes a run, with an outcome that may be missing.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "cli/collectors/tests/dart/events/dart_test_event_type.hpp"
#include "util/json_record.hpp"

namespace ostrevane::cli::collectors::dart {

// "done": the run ended.
struct DoneEvent {
  static constexpr DartTestEventType kKind = DartTestEventType::done;

  std::int64_t time;
  // Has three states: empty, true and false. Testing the optional itself only tells whether a
  // value is there, so a stored false still passes that test.
  std::optional<bool> success;

  std::int64_t getTime() const { return time; }

  static constexpr auto jsonMembers() {
    using T = DoneEvent;
    return std::tuple{util::member("time", &T::time), util::member("success", &T::success),
                      util::ignored("type")};
  }
};

constexpr util::JsonTable jsonTable(const DoneEvent*) { return util::JsonTable::Cli; }

}  // namespace ostrevane::cli::collectors::dart

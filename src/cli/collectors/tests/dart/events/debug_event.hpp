/*
 * Holds one "debug" message as a plain aggregate, with a jsonMembers list that ties each JSON name
 * to the field for its value.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "cli/collectors/tests/dart/events/dart_test_event_type.hpp"
#include "util/json_record.hpp"

namespace ostrevane::cli::collectors::dart {

// "debug": where a suite can be debugged.
struct DebugEvent {
  static constexpr DartTestEventType kKind = DartTestEventType::debug;

  std::int64_t time;
  std::int32_t suiteID;
  std::optional<std::string> observatory;
  std::optional<std::string> remoteDebugger;

  std::int64_t getTime() const { return time; }

  static constexpr auto jsonMembers() {
    using T = DebugEvent;
    // "type" is listed as ignored so that it does not count as an unknown member; no field stores
    // it, as kKind already names the message.
    return std::tuple{util::member("time", &T::time), util::member("suiteID", &T::suiteID),
                      util::member("observatory", &T::observatory),
                      util::member("remoteDebugger", &T::remoteDebugger), util::ignored("type")};
  }
};

constexpr util::JsonTable jsonTable(const DebugEvent*) { return util::JsonTable::Cli; }

}  // namespace ostrevane::cli::collectors::dart

/*
 * Holds the message that opens a run: the versions involved and a process id, with a list that
 * maps them to their JSON names.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "cli/collectors/tests/dart/events/dart_test_event_type.hpp"
#include "util/json_record.hpp"

namespace ostrevane::cli::collectors::dart {

// "start": the run begins.
struct StartEvent {
  static constexpr DartTestEventType kKind = DartTestEventType::start;

  std::int64_t time;
  // Kept as text, so comparing with < goes character by character: "0.10.0" sorts before "0.9.0".
  std::string protocolVersion;
  std::optional<std::string> runnerVersion;
  std::int32_t pid;

  std::int64_t getTime() const { return time; }

  static constexpr auto jsonMembers() {
    using T = StartEvent;
    return std::tuple{util::member("time", &T::time),
                      util::member("protocolVersion", &T::protocolVersion),
                      util::member("runnerVersion", &T::runnerVersion),
                      util::member("pid", &T::pid), util::ignored("type")};
  }
};

// The pointer is never read: its type alone selects this overload, so a null one will do.
constexpr util::JsonTable jsonTable(const StartEvent*) { return util::JsonTable::Cli; }

}  // namespace ostrevane::cli::collectors::dart

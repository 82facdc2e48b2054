#pragma once

#include <cstdint>
#include <variant>

#include "cli/collectors/tests/dart/events/all_suites_event.hpp"
#include "cli/collectors/tests/dart/events/dart_test_event_type.hpp"
#include "cli/collectors/tests/dart/events/debug_event.hpp"
#include "cli/collectors/tests/dart/events/done_event.hpp"
#include "cli/collectors/tests/dart/events/error_event.hpp"
#include "cli/collectors/tests/dart/events/group_event.hpp"
#include "cli/collectors/tests/dart/events/message_event.hpp"
#include "cli/collectors/tests/dart/events/start_event.hpp"
#include "cli/collectors/tests/dart/events/suite_event.hpp"
#include "cli/collectors/tests/dart/events/test_done_event.hpp"
#include "cli/collectors/tests/dart/events/test_start_event.hpp"
#include "util/json_family.hpp"

namespace ostrevane::cli::collectors::dart {

// One message of the Dart test runner's JSON reporter, chosen by its "type" label. A closed
// family, so a variant stands for the abstract base; the alternatives follow the labels'
// sorted order.
using DartTestEvent =
    std::variant<AllSuitesEvent, DebugEvent, DoneEvent, ErrorEvent, GroupEvent, MessageEvent,
                 StartEvent, SuiteEvent, TestDoneEvent, TestStartEvent>;

// The first top-level "type" member picks the record (a "type" nested deeper is never
// seen); then that record's adapter reads the whole object. Labels compare exactly.
constexpr auto jsonFamily(util::JsonTag<DartTestEvent>) {
  using util::label;
  return util::family("type", label<AllSuitesEvent>("allSuites"), label<DebugEvent>("debug"),
                      label<DoneEvent>("done"), label<ErrorEvent>("error"),
                      label<GroupEvent>("group"), label<MessageEvent>("print"),
                      label<StartEvent>("start"), label<SuiteEvent>("suite"),
                      label<TestDoneEvent>("testDone"), label<TestStartEvent>("testStart"));
}

constexpr util::JsonTable jsonTable(const DartTestEvent*) { return util::JsonTable::Cli; }

// The message's time in milliseconds from the stream's unstated origin.
inline std::int64_t getTime(const DartTestEvent& event) {
  return std::visit([](const auto& record) { return record.getTime(); }, event);
}

inline DartTestEventType kindOf(const DartTestEvent& event) {
  return std::visit([](const auto& record) { return record.kKind; }, event);
}

}  // namespace ostrevane::cli::collectors::dart

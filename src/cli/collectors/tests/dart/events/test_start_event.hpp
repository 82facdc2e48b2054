#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "cli/collectors/tests/dart/events/dart_test_event_type.hpp"
#include "util/json_record.hpp"

namespace ostrevane::cli::collectors::dart {

// One test. `groupIDs` lists the enclosing groups outermost first; a JSON null element is
// left out when read (the list reader's rule), so every entry is an id. Nested in "testStart"
// messages; a "type" member here is an unknown member. The root_* names are the wire names.
struct Test {
  std::int32_t id;
  std::string name;
  std::int32_t suiteID;
  std::vector<std::int32_t> groupIDs;
  std::optional<std::int32_t> line;
  std::optional<std::int32_t> column;
  std::optional<std::string> url;
  std::optional<std::int32_t> root_line;
  std::optional<std::int32_t> root_column;
  std::optional<std::string> root_url;

  static constexpr auto jsonMembers() {
    using T = Test;
    return std::tuple{util::member("id", &T::id),
                      util::member("name", &T::name),
                      util::member("suiteID", &T::suiteID),
                      util::member("groupIDs", &T::groupIDs),
                      util::member("line", &T::line),
                      util::member("column", &T::column),
                      util::member("url", &T::url),
                      util::member("root_line", &T::root_line),
                      util::member("root_column", &T::root_column),
                      util::member("root_url", &T::root_url)};
  }
};

// "testStart": a test began.
struct TestStartEvent {
  static constexpr DartTestEventType kKind = DartTestEventType::testStart;

  std::int64_t time;
  Test test;

  std::int64_t getTime() const { return time; }

  static constexpr auto jsonMembers() {
    using T = TestStartEvent;
    return std::tuple{util::member("time", &T::time), util::member("test", &T::test),
                      util::ignored("type")};
  }
};

constexpr util::JsonTable jsonTable(const Test*) { return util::JsonTable::Cli; }
constexpr util::JsonTable jsonTable(const TestStartEvent*) { return util::JsonTable::Cli; }

}  // namespace ostrevane::cli::collectors::dart

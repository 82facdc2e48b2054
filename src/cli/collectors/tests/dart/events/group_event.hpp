#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "cli/collectors/tests/dart/events/dart_test_event_type.hpp"
#include "util/json_record.hpp"

namespace ostrevane::cli::collectors::dart {

// A group of tests; `parentID` is the enclosing group's id, absent at the top. Nested in
// "group" messages; a "type" member here is an unknown member.
struct Group {
  std::int32_t id;
  std::optional<std::string> name;
  std::int32_t suiteID;
  std::optional<std::int32_t> parentID;
  std::int32_t testCount;
  std::optional<std::int32_t> line;
  std::optional<std::int32_t> column;
  std::optional<std::string> url;

  static constexpr auto jsonMembers() {
    using T = Group;
    return std::tuple{util::member("id", &T::id),
                      util::member("name", &T::name),
                      util::member("suiteID", &T::suiteID),
                      util::member("parentID", &T::parentID),
                      util::member("testCount", &T::testCount),
                      util::member("line", &T::line),
                      util::member("column", &T::column),
                      util::member("url", &T::url)};
  }
};

// "group": a group was declared.
struct GroupEvent {
  static constexpr DartTestEventType kKind = DartTestEventType::group;

  std::int64_t time;
  Group group;

  std::int64_t getTime() const { return time; }

  static constexpr auto jsonMembers() {
    using T = GroupEvent;
    return std::tuple{util::member("time", &T::time), util::member("group", &T::group),
                      util::ignored("type")};
  }
};

constexpr util::JsonTable jsonTable(const Group*) { return util::JsonTable::Cli; }
constexpr util::JsonTable jsonTable(const GroupEvent*) { return util::JsonTable::Cli; }

}  // namespace ostrevane::cli::collectors::dart

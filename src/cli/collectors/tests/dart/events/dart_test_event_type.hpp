#pragma once

#include "util/json_adapter.hpp"
#include "util/json_enum.hpp"

namespace ostrevane::cli::collectors::dart {

// The kind of a reporter message, one per "type" label. A record's kind is fixed by its type;
// no member is read into it.
enum class DartTestEventType {
  start,
  allSuites,
  suite,
  debug,
  group,
  testStart,
  print,
  error,
  testDone,
  done
};

// Read by name: "Expected one of [start, allSuites, suite, debug, group, testStart, print,
// error, testDone, done] but was <text> at path <path>" for any other name.
constexpr auto jsonConstants(DartTestEventType) {
  using enum DartTestEventType;
  return util::constants<DartTestEventType>({{start, "start"},
                                             {allSuites, "allSuites"},
                                             {suite, "suite"},
                                             {debug, "debug"},
                                             {group, "group"},
                                             {testStart, "testStart"},
                                             {print, "print"},
                                             {error, "error"},
                                             {testDone, "testDone"},
                                             {done, "done"}});
}

constexpr util::JsonTable jsonTable(const DartTestEventType*) { return util::JsonTable::Cli; }

}  // namespace ostrevane::cli::collectors::dart

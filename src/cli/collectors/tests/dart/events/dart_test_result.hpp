#pragma once

#include "util/json_adapter.hpp"
#include "util/json_enum.hpp"

namespace ostrevane::cli::collectors::dart {

// How a test ended, as a "testDone" message gives it.
enum class DartTestResult { success, failure, error };

// Read by name: "Expected one of [success, failure, error] but was <text> at path <path>"
// for any other name.
constexpr auto jsonConstants(DartTestResult) {
  using enum DartTestResult;
  return util::constants<DartTestResult>(
      {{success, "success"}, {failure, "failure"}, {error, "error"}});
}

constexpr util::JsonTable jsonTable(const DartTestResult*) { return util::JsonTable::Cli; }

}  // namespace ostrevane::cli::collectors::dart

#pragma once

// Helpers of the CI environment context tests: a full set of CI variables with some changed or
// removed, and the message of the error that an operation raises.

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/env/environment.hpp"

namespace ostrevane::cli::testing {

using VariableChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// `entries` with `changes` applied in order: a value replaces the variable, nullopt removes it.
inline env::Environment environmentWith(env::Environment::Entries entries,
                                        const VariableChanges& changes) {
  for (const auto& [name, value] : changes) {
    std::erase_if(entries, [&](const auto& entry) { return entry.first == name; });
    if (value) {
      entries.emplace_back(name, *value);
    }
  }
  return env::Environment(std::move(entries));
}

// The message of the error that `operation` raises, or "no error".
inline std::string errorOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "no error";
}

}  // namespace ostrevane::cli::testing

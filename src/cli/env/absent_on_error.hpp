#pragma once

#include <new>
#include <optional>

namespace ostrevane::cli::env {

// What `build` returns, or absent when it raises anything but running out of memory. The CI
// forms build their attribute groups this way: a group whose variables are missing or
// malformed is left out, and no message is printed.
template <class F>
auto absentOnError(F&& build) -> std::optional<decltype(build())> {
  try {
    return build();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace ostrevane::cli::env

#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

namespace ostrevane::testing {

// Runs `call` on a thread of its own, rethrowing what it throws, and returns the most by which
// the process's resident memory grew meanwhile. A call still running after `time`, or that
// grows the memory by more than `memory` bytes, cannot be stopped: the process says so on
// standard error and ends at once with status 1, so that the test fails instead of hanging or
// taking the machine's memory.
std::size_t callWithinBounds(const std::function<void()>& call, std::chrono::milliseconds time,
                             std::size_t memory);

}  // namespace ostrevane::testing

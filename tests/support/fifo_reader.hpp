#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string_view>

namespace ostrevane::testing {

// Runs `call`, which opens the FIFO at `fifo` for reading and is meant not to wait for a
// writer, on a thread of its own, and rethrows what it throws. When it has not returned within
// `bound`, the test fails and the FIFO's writing end is opened and closed until the call
// returns, so that the test ends instead of hanging.
void callWithoutAWriter(const std::filesystem::path& fifo, const std::function<void()>& call,
                        std::chrono::milliseconds bound = std::chrono::seconds(10));

// Replaces the regular file at `path`, when there still is one, by what `replacement` names: a
// "FIFO", a "folder", or (an absolute path) a symbolic link to that path; for a file found by a
// search and swapped before it is read.
void replaceFoundFile(const std::filesystem::path& path, std::string_view replacement);

}  // namespace ostrevane::testing

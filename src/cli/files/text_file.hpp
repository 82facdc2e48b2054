#pragma once

#include <filesystem>
#include <string>

namespace ostrevane::cli::files {

// The whole file at `path` (relative to the working directory, or absolute) as UTF-8 text,
// malformed byte sequences read as U+FFFD. Throws std::system_error naming the file when it
// cannot be read (missing, unreadable, a directory).
std::string readTextFile(const std::filesystem::path& path);

}  // namespace ostrevane::cli::files

#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace ostrevane::adapter {

// What readFileWithin found.
struct FileContents {
  // The file's bytes; empty when it holds more than the limit.
  std::string bytes;
  // The file holds more than the limit.
  bool tooLarge = false;
  // The size that the open file reported, taken before anything was read: over the limit when
  // that showed it too large, within it when only reading did (a file that grew, a pipe, a file
  // of /proc, which reports 0).
  std::uint64_t reportedSize = 0;
};

// Reads the file at `path` (a symbolic link is followed) whole when it holds no more than
// `limit` bytes. A file of any kind is read: a pipe such as /dev/stdin too, and opening a FIFO
// waits for its writer, as any reader would. The size the open descriptor reports is checked
// first, so a larger file is not read at all; then no more than `limit` + 1 bytes are read, so
// a file that grows meanwhile or reports no size is never held past the limit either. Throws
// std::system_error naming the path when the file cannot be opened or read (EISDIR for a
// directory).
FileContents readFileWithin(const std::filesystem::path& path, std::uint64_t limit);

}  // namespace ostrevane::adapter

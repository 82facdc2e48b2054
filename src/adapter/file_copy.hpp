#pragma once

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "adapter/regular_file.hpp"

namespace ostrevane::adapter {

// What copyFileExclusively() did; true when it copied.
struct FileCopy {
  // False when `to` existed: nothing was changed.
  bool copied = false;
  // The file reported a size of 0 and went on past the bound: the copy holds its first bytes.
  bool cut = false;

  explicit operator bool() const noexcept { return copied; }
};

// Copies the bytes of the regular file at `from` (a symbolic link is followed), as many as it
// holds when the copy begins, into a new file `to`, which is created in the same step that
// checks that nothing is there (O_EXCL), so an existing entry is never replaced, not even one
// that appears meanwhile. A file that reports a size of 0 then is copied to its end, but no
// further than its first `sizelessLimit` bytes (kSizelessFileLimit, smaller in tests), and
// without waiting: a read that would block ends it. Changes nothing when `to` exists. Throws
// std::system_error naming the path that failed (its control characters escaped); a `to` left
// half written is removed first. A `from` that is no regular file fails before anything is
// created, and is never waited on: EISDIR for a directory, notRegularFile() for a FIFO, a
// socket or a device.
FileCopy copyFileExclusively(const std::filesystem::path& from, const std::filesystem::path& to,
                             std::uint64_t sizelessLimit = kSizelessFileLimit);

// Gives the file `from` the new name `to` on the same file system, in one step that checks that
// nothing is there, so an existing entry is never replaced, not even one that appears
// meanwhile. Returns false, changing nothing, when `to` exists. Throws std::system_error naming
// `to` (its control characters escaped) when the file cannot be renamed.
bool renameExclusively(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace ostrevane::adapter

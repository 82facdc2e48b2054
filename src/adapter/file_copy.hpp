#pragma once

#include <filesystem>

namespace ostrevane::adapter {

// Copies the bytes of the file at `from` (a symbolic link is followed) into a new file `to`,
// which is created in the same step that checks that nothing is there (O_EXCL), so an existing
// entry is never replaced, not even one that appears meanwhile. Returns false, changing
// nothing, when `to` exists. Throws std::system_error naming the path that failed; a `to`
// left half written is removed first.
bool copyFileExclusively(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace ostrevane::adapter

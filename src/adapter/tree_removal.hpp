#pragma once

#include <filesystem>
#include <system_error>

namespace ostrevane::adapter {

// std::filesystem::remove_all(path, error), faster for a directory of many files: the files
// directly inside it are unlinked on several threads first. Unlinking a file frees its pages
// and blocks within the call, and only taking the name out of the directory is done one at a
// time. Never follows a symbolic link: `path` itself is not followed, and an entry is unlinked,
// not what it names.
void removeTree(const std::filesystem::path& path, std::error_code& error) noexcept;

// The first step of removeTree: when the directory `path` (not followed when it is a symbolic
// link) holds many entries that are not directories, unlinks them on several threads. Does
// nothing for a few; an entry that cannot be unlinked stays. Never fails.
void unlinkFilesInside(const std::filesystem::path& path) noexcept;

}  // namespace ostrevane::adapter

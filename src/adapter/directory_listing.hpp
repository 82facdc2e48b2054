#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ostrevane::adapter {

// What a directory entry is, without following a symbolic link.
enum class EntryKind { regularFile, directory, symbolicLink, other };

struct DirectoryEntry {
  std::string name{};
  EntryKind kind = EntryKind::other;
};

struct DirectoryListing {
  // The entries other than "." and "..", in the order in which the file system lists them.
  std::vector<DirectoryEntry> entries{};
  // False when reading the listing failed part-way; `entries` holds what was read until then.
  bool complete = true;
};

// Lists `directory`. Throws std::system_error when it cannot be opened, or when the kind of an
// entry that the listing does not report cannot be read.
DirectoryListing listDirectory(const std::filesystem::path& directory);

// The kind of the entry at `path`, not following a final symbolic link. Throws std::system_error
// when it cannot be read (for example when nothing is there).
EntryKind entryKindOf(const std::filesystem::path& path);

}  // namespace ostrevane::adapter

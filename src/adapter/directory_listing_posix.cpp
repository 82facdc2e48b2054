/*
 * Lists a directory through opendir and readdir, and classifies single paths through lstat. Both
 * routes give a symbolic link's own kind, not its target's. The listing takes the kind from the
 * directory entry itself and makes a further system call only when the file system left it
 * unknown, through the same mode mapping as the single-path lookup.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

#include "adapter/directory_listing.hpp"

namespace ostrevane::adapter {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

EntryKind kindOfMode(mode_t mode) {
  if (S_ISREG(mode)) {
    return EntryKind::regularFile;
  }
  if (S_ISDIR(mode)) {
    return EntryKind::directory;
  }
  if (S_ISLNK(mode)) {
    return EntryKind::symbolicLink;
  }
  return EntryKind::other;
}

std::system_error ioError(int error, const std::string& what, const std::filesystem::path& path) {
  return std::system_error(error, std::generic_category(), what + " " + path.string());
}

}  // namespace

DirectoryListing listDirectory(const std::filesystem::path& directory) {
  // An empty path names the current directory, as it does for a relative walk.
  const char* name = directory.empty() ? "." : directory.c_str();
  DirHandle dir(::opendir(name));
  if (!dir) {
    throw ioError(errno, "cannot open directory", directory);
  }
  DirectoryListing listing;
  for (;;) {
    // readdir returns null both at the end and on failure, and leaves errno alone at the end.
    // Without this reset, an old error would make a full listing look incomplete.
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      listing.complete = errno == 0;
      break;
    }
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
      continue;
    }
    EntryKind kind = EntryKind::other;
    switch (entry->d_type) {
      case DT_REG:
        kind = EntryKind::regularFile;
        break;
      case DT_DIR:
        kind = EntryKind::directory;
        break;
      case DT_LNK:
        kind = EntryKind::symbolicLink;
        break;
      case DT_UNKNOWN: {
        // Some file systems do not report the kind in the listing; ask for it.
        struct stat info {};
        // The name is resolved against the open directory, so this works even if the directory's
        // path is renamed meanwhile. An entry deleted since it was listed fails here, and the
        // whole listing is given up with an exception.
        if (::fstatat(::dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
          throw ioError(errno, "cannot read the attributes of", directory / entry->d_name);
        }
        kind = kindOfMode(info.st_mode);
        break;
      }
      default:
        kind = EntryKind::other;
        break;
    }
    listing.entries.push_back(DirectoryEntry{entry->d_name, kind});
  }
  return listing;
}

EntryKind entryKindOf(const std::filesystem::path& path) {
  struct stat info {};
  // lstat rejects an empty path with ENOENT, hence the dot.
  const char* name = path.empty() ? "." : path.c_str();
  if (::lstat(name, &info) != 0) {
    throw ioError(errno, "cannot read the attributes of", path);
  }
  return kindOfMode(info.st_mode);
}

}  // namespace ostrevane::adapter

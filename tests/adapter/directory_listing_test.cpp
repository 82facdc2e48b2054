#include "adapter/directory_listing.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>

#include "support/temp_dir.hpp"

namespace ostrevane::adapter {
namespace {

namespace fs = std::filesystem;

std::map<std::string, EntryKind> kindsByName(const DirectoryListing& listing) {
  std::map<std::string, EntryKind> kinds;
  for (const auto& entry : listing.entries) {
    kinds[entry.name] = entry.kind;
  }
  return kinds;
}

TEST(DirectoryListing, ReportsEveryKindWithoutFollowingLinks) {
  testing::TempDir dir;
  auto file = dir.write("file.txt", "x");
  fs::create_directory(dir.path() / "sub");
  fs::create_symlink(file, dir.path() / "file-link");
  fs::create_directory_symlink(dir.path() / "sub", dir.path() / "dir-link");
  fs::create_symlink(dir.path() / "nowhere", dir.path() / "dangling");
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);

  auto listing = listDirectory(dir.path());
  EXPECT_TRUE(listing.complete);
  const std::map<std::string, EntryKind> expected{
      {"file.txt", EntryKind::regularFile},   {"sub", EntryKind::directory},
      {"file-link", EntryKind::symbolicLink}, {"dir-link", EntryKind::symbolicLink},
      {"dangling", EntryKind::symbolicLink},  {"fifo", EntryKind::other},
  };
  EXPECT_EQ(kindsByName(listing), expected);

  EXPECT_EQ(entryKindOf(file), EntryKind::regularFile);
  EXPECT_EQ(entryKindOf(dir.path() / "dir-link"), EntryKind::symbolicLink);
  EXPECT_EQ(entryKindOf(dir.path() / "sub"), EntryKind::directory);
}

TEST(DirectoryListing, AnEmptyPathListsTheCurrentDirectory) {
  auto listing = listDirectory("");
  auto here = fs::current_path();
  std::size_t count = static_cast<std::size_t>(std::distance(fs::directory_iterator(here), {}));
  EXPECT_EQ(listing.entries.size(), count);
  EXPECT_EQ(entryKindOf(""), EntryKind::directory);
}

TEST(DirectoryListing, MissingOrNonDirectoryPathsAreErrors) {
  testing::TempDir dir;
  auto file = dir.write("file.txt", "x");
  EXPECT_THROW(listDirectory(dir.path() / "missing"), std::system_error);
  EXPECT_THROW(listDirectory(file), std::system_error);
  EXPECT_THROW(entryKindOf(dir.path() / "missing"), std::system_error);
}

}  // namespace
}  // namespace ostrevane::adapter

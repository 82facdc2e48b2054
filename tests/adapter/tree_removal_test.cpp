/*
 * Runs the tree removal functions on real directories and looks at what is left. The shared helper
 * builds a tree with flat files, a nested directory and two links leading out of it. Tests using
 * it write the link targets beforehand, since their survival is what shows that links were not
 * followed.
 */
#include "adapter/tree_removal.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace ostrevane::adapter {
namespace {

namespace fs = std::filesystem;
using ::ostrevane::testing::TempDir;

// Enough files directly inside one directory for the removal to go parallel, and a tree
// below them: links to outside entries are removed, never followed.
void makeTree(const TempDir& dir, const fs::path& tree, int files) {
  for (int i = 0; i < files; ++i) {
    // File i holds i bytes, so f0 is empty and the sizes differ.
    dir.write(tree / ("f" + std::to_string(i)), std::string(static_cast<std::size_t>(i), 'x'));
  }
  dir.write(tree / "sub" / "deeper" / "file", "deep");
  fs::create_symlink(dir.path() / "outside.txt", dir.path() / tree / "to-file");
  fs::create_directory_symlink(dir.path() / "outside", dir.path() / tree / "to-directory");
}

TEST(RemoveTree, RemovesEveryEntryAndNothingOutside) {
  // Even with 0 files the tree directly holds sub and the two links. The counts therefore mean 3,
  // 6, 258, 259 and 1003 direct entries.
  for (const int files : {0, 3, 255, 256, 1000}) {
    SCOPED_TRACE(files);
    TempDir dir;
    dir.write("outside.txt", "keep");
    dir.write("outside/kept", "keep");
    makeTree(dir, "tree", files);

    std::error_code error;
    removeTree(dir.path() / "tree", error);

    EXPECT_FALSE(error) << error.message();
    EXPECT_FALSE(fs::exists(dir.path() / "tree"));
    EXPECT_TRUE(fs::exists(dir.path() / "outside.txt"));
    EXPECT_TRUE(fs::exists(dir.path() / "outside" / "kept"));
  }
}

TEST(RemoveTree, ALinkToADirectoryIsRemovedAndNotFollowed) {
  TempDir dir;
  dir.write("outside.txt", "keep");
  dir.write("outside/kept", "keep");
  makeTree(dir, "target", 300);
  fs::create_directory_symlink(dir.path() / "target", dir.path() / "link");

  std::error_code error;
  removeTree(dir.path() / "link", error);

  EXPECT_FALSE(error) << error.message();
  // symlink_status looks at the link itself. Plain exists would follow it and also report false
  // for a link left dangling by a deleted target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "link")));
  // f299 is the last of the 300 files, and the nested file below it shows that the deeper levels
  // were spared as well.
  EXPECT_TRUE(fs::exists(dir.path() / "target" / "f299"));
  EXPECT_TRUE(fs::exists(dir.path() / "target" / "sub" / "deeper" / "file"));
}

TEST(UnlinkFilesInside, TakesTheFilesAndLinksAndLeavesTheDirectories) {
  TempDir dir;
  dir.write("outside.txt", "keep");
  dir.write("outside/kept", "keep");
  makeTree(dir, "tree", 300);

  unlinkFilesInside(dir.path() / "tree");

  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path() / "tree")) {
    left.push_back(entry.path().filename().string());
  }
  // to-directory is gone although it points to a directory: links count as files here, and just
  // the real directory stays. With a single name left, the unspecified order of the directory
  // iteration does not matter.
  EXPECT_EQ(left, std::vector<std::string>{"sub"});
  EXPECT_TRUE(fs::exists(dir.path() / "tree" / "sub" / "deeper" / "file"));
  EXPECT_TRUE(fs::exists(dir.path() / "outside.txt"));
  EXPECT_TRUE(fs::exists(dir.path() / "outside" / "kept"));
}

TEST(RemoveTree, AFileOrNothingAtThePathIsLikeRemoveAll) {
  TempDir dir;
  const fs::path file = dir.write("plain", "x");
  std::error_code error;
  removeTree(file, error);
  EXPECT_FALSE(error);
  EXPECT_FALSE(fs::exists(file));
  // As with std::filesystem::remove_all, a path that does not exist is no error.
  removeTree(dir.path() / "missing", error);
  EXPECT_FALSE(error);
}

}  // namespace
}  // namespace ostrevane::adapter

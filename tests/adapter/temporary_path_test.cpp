/*
 * Checks how temporary files and directories are named, protected, handed over and removed, using
 * the real file system. The entries are created below a TempDir, either passed as the parent or
 * put into TMPDIR first. Several tests save the path and end the handle's scope, because the fate
 * of the entry shows only once its owner is gone.
 */
#include "adapter/temporary_path.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <string>

#include "support/scoped_environment.hpp"
#include "support/temp_dir.hpp"

namespace ostrevane::adapter {
namespace {

namespace fs = std::filesystem;

using testing::ScopedVariable;

// The mask drops the file type bits, so a directory mode of 040700 comes out as 0700. If stat
// fails, the test is marked failed and the zeroed struct yields 0.
unsigned permissionsOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mode & 0777u;
}

TEST(SystemTemporaryDirectory, HonoursTmpdirAndFallsBackToTmp) {
  {
    ScopedVariable tmpdir("TMPDIR", "/some/where");
    EXPECT_EQ(systemTemporaryDirectory(), fs::path("/some/where"));
  }
  {
    // Taken literally, an empty value would give an empty path, and names appended to it would be
    // relative to the working directory.
    ScopedVariable tmpdir("TMPDIR", "");
    EXPECT_EQ(systemTemporaryDirectory(), fs::path("/tmp"));
  }
  {
    ScopedVariable tmpdir("TMPDIR", std::nullopt);
    EXPECT_EQ(systemTemporaryDirectory(), fs::path("/tmp"));
  }
}

TEST(TemporaryPath, DirectoryIsPrivateUnderTmpdirAndRemovedWithItsContent) {
  testing::TempDir parent;
  ScopedVariable tmpdir("TMPDIR", parent.path().string());
  fs::path created;
  {
    // No parent is passed here, so the TMPDIR set above decides where the directory goes.
    auto directory = TemporaryPath::createDirectory("ostrevane-attachments");
    created = directory.path();
    EXPECT_EQ(created.parent_path(), parent.path());
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with". The
    // size check after it shows that something follows the prefix.
    EXPECT_EQ(created.filename().string().rfind("ostrevane-attachments", 0), 0u);
    EXPECT_GT(created.filename().string().size(), std::string("ostrevane-attachments").size());
    EXPECT_TRUE(fs::is_directory(created));
    EXPECT_EQ(permissionsOf(created), 0700u);
    // Nested content makes the removal at the end of the block recursive; a plain rmdir would fail
    // on a directory that is not empty.
    fs::create_directories(created / "a" / "b");
    std::ofstream(created / "a" / "b" / "c.txt") << "x";
  }
  EXPECT_FALSE(fs::exists(created));
}

TEST(TemporaryPath, FileHasPrefixAndSuffixAndIsEmptyAndPrivate) {
  testing::TempDir parent;
  auto file = TemporaryPath::createFile("ostrevane-bundle", ".zip", parent.path());
  auto name = file.path().filename().string();
  EXPECT_EQ(name.rfind("ostrevane-bundle", 0), 0u);
  EXPECT_EQ(name.substr(name.size() - 4), ".zip");
  // Being longer than prefix and suffix together, the name must have a distinguishing part besides
  // them.
  EXPECT_GT(name.size(), std::string("ostrevane-bundle.zip").size());
  EXPECT_TRUE(fs::is_regular_file(file.path()));
  EXPECT_EQ(fs::file_size(file.path()), 0u);
  EXPECT_EQ(permissionsOf(file.path()), 0600u);
}

TEST(TemporaryPath, TwoCreationsNeverShareAName) {
  testing::TempDir parent;
  auto first = TemporaryPath::createFile("same", ".zip", parent.path());
  auto second = TemporaryPath::createFile("same", ".zip", parent.path());
  auto third = TemporaryPath::createDirectory("same", parent.path());
  auto fourth = TemporaryPath::createDirectory("same", parent.path());
  EXPECT_NE(first.path(), second.path());
  EXPECT_NE(third.path(), fourth.path());
}

TEST(TemporaryPath, ReleaseKeepsTheEntryAndMoveTransfersOwnership) {
  testing::TempDir parent;
  fs::path kept;
  {
    auto directory = TemporaryPath::createDirectory("kept", parent.path());
    // release hands back the path and empties the handle, which leaves its destructor nothing to
    // delete.
    kept = directory.release();
    EXPECT_TRUE(directory.path().empty());
  }
  EXPECT_TRUE(fs::is_directory(kept));

  fs::path moved;
  {
    auto original = TemporaryPath::createFile("moved", "", parent.path());
    moved = original.path();
    TemporaryPath target = std::move(original);
    // The moved-from handle has to be empty, otherwise two owners would hold the same path.
    EXPECT_TRUE(original.path().empty());
    { TemporaryPath dropped = std::move(target); }
    // Checked while original and target are still in scope: the end of dropped, which got the file
    // through the second move, is what deleted it.
    EXPECT_FALSE(fs::exists(moved));
  }
}

TEST(TemporaryPath, RemoveDeletesNowAndLeavesLinkTargetsAlone) {
  testing::TempDir parent;
  auto outside = parent.write("outside/keep.txt", "keep");
  auto directory = TemporaryPath::createDirectory("links", parent.path());
  // A removal that followed this link would delete keep.txt outside the directory.
  fs::create_directory_symlink(outside.parent_path(), directory.path() / "link");
  auto path = directory.path();
  directory.remove();
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(directory.path().empty());
  EXPECT_EQ(testing::readFile(outside), "keep");
  directory.remove();  // nothing left to remove
}

TEST(TemporaryPath, RejectsSeparatorsAndReportsAMissingParent) {
  testing::TempDir parent;
  // A separator could place the entry outside its parent. Such names raise invalid_argument, while
  // a failure of the file system, as with the missing parent below, raises system_error.
  EXPECT_THROW(TemporaryPath::createDirectory("../escape", parent.path()), std::invalid_argument);
  EXPECT_THROW(TemporaryPath::createFile("ok", "/x", parent.path()), std::invalid_argument);
  EXPECT_THROW(TemporaryPath::createDirectory("x", parent.path() / "missing"), std::system_error);
  EXPECT_THROW(TemporaryPath::createFile("x", ".zip", parent.path() / "missing"),
               std::system_error);
}

}  // namespace
}  // namespace ostrevane::adapter

#include "adapter/file_copy.hpp"

#include <gtest/gtest.h>

#include <string>
#include <system_error>

#include "support/temp_dir.hpp"

namespace ostrevane::adapter {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempDir;

TEST(FileCopyTest, CopiesTheBytesIntoANewFile) {
  TempDir temp;
  // Larger than one read of the copy loop, with bytes of every value.
  std::string content;
  for (int i = 0; i < 3 * (1 << 20) + 17; ++i) {
    content.push_back(static_cast<char>(i * 7 % 256));
  }
  const fs::path from = temp.write("from.bin", content);
  ASSERT_TRUE(copyFileExclusively(from, temp.path() / "to.bin"));
  EXPECT_EQ(readFile(temp.path() / "to.bin"), content);
}

TEST(FileCopyTest, CopiesSmallFilesAndThoseAroundTheSmallBuffersSize) {
  TempDir temp;
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65535}, std::size_t{65536},
                           std::size_t{65537}}) {
    std::string content;
    for (std::size_t i = 0; i < size; ++i) {
      content.push_back(static_cast<char>(i * 13 % 256));
    }
    const std::string name = std::to_string(size);
    const fs::path from = temp.write(name + ".in", content);
    ASSERT_TRUE(copyFileExclusively(from, temp.path() / (name + ".out"))) << size;
    EXPECT_EQ(readFile(temp.path() / (name + ".out")), content) << size;
  }
}

TEST(FileCopyTest, NeverReplacesAnExistingEntry) {
  TempDir temp;
  const fs::path from = temp.write("from", "new");
  const fs::path existing = temp.write("existing", "old");
  EXPECT_FALSE(copyFileExclusively(from, existing));
  EXPECT_EQ(readFile(existing), "old");

  // A dangling symbolic link counts as an entry too: nothing is created at its target.
  fs::create_symlink(temp.path() / "target", temp.path() / "link");
  EXPECT_FALSE(copyFileExclusively(from, temp.path() / "link"));
  EXPECT_FALSE(fs::exists(temp.path() / "target"));
}

TEST(FileCopyTest, FailuresNameThePathAndLeaveNoHalfWrittenFile) {
  TempDir temp;
  try {
    copyFileExclusively(temp.path() / "missing", temp.path() / "to");
    FAIL() << "no error";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    EXPECT_NE(std::string(error.what()).find((temp.path() / "missing").string()),
              std::string::npos);
  }
  EXPECT_FALSE(fs::exists(temp.path() / "to"));

  // A directory opens but cannot be read: the created target is removed again.
  fs::create_directory(temp.path() / "dir");
  EXPECT_THROW(copyFileExclusively(temp.path() / "dir", temp.path() / "to"), std::system_error);
  EXPECT_FALSE(fs::exists(temp.path() / "to"));

  EXPECT_THROW(copyFileExclusively(temp.write("from", "x"), temp.path() / "no" / "such" / "dir"),
               std::system_error);
}

}  // namespace
}  // namespace ostrevane::adapter

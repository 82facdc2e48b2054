#include "cli/files/file_discovery.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/files/glob_pattern.hpp"
#include "support/scoped_environment.hpp"
#include "support/temp_dir.hpp"

namespace ostrevane::cli::files {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

Strings texts(const std::vector<fs::path>& paths) {
  Strings result;
  for (const auto& path : paths) {
    result.push_back(path.string());
  }
  return result;
}

// The callers walk the working directory as "./", so these tests do too: the tree is built in
// a temporary directory that becomes the working directory for the test.
class CollectFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    write("TEST-a.xml");
    write("build/test-results/TEST-b.xml");
    write("build/test-results/test-c.xml");
    write("node_modules/pkg/TEST-d.xml");
    write("a-b.md");
    write("a/b.md");
    write("B.md");
    write("a.md");
    fs::create_symlink("TEST-a.xml", "TEST-link.xml");
    fs::create_directory_symlink("build", "linked-build");
    ASSERT_EQ(::mkfifo("TEST-fifo.xml", 0600), 0);
  }

  void write(const std::string& relative) { m_dir.write(relative, "x"); }

  Strings collect(const Strings& include, const Strings& exclude) {
    return texts(collectFiles("./", include, exclude));
  }

  testing::TempDir m_dir;
  testing::ScopedCurrentDirectory m_cwd{m_dir.path()};
};

TEST_F(CollectFiles, FindsRegularFilesOnlyAndFollowsNoLinks) {
  EXPECT_EQ(collect({"**/TEST-*.xml"}, {}),
            (Strings{"./TEST-a.xml", "./build/test-results/TEST-b.xml",
                     "./node_modules/pkg/TEST-d.xml"}));
}

TEST_F(CollectFiles, AppliesIncludeAndExcludePatternsToTheWalkPath) {
  struct Case {
    Strings include;
    Strings exclude;
    Strings expected;
  };
  const std::vector<Case> cases{
      {{"**/TEST-*.xml"}, {"**/node_modules"}, {"./TEST-a.xml", "./build/test-results/TEST-b.xml"}},
      {{"**/TEST-*.xml"}, {"./node_modules"}, {"./TEST-a.xml", "./build/test-results/TEST-b.xml"}},
      // A pattern that misses the leading "." excludes nothing.
      {{"**/TEST-*.xml"},
       {"/node_modules", "node_modules"},
       {"./TEST-a.xml", "./build/test-results/TEST-b.xml", "./node_modules/pkg/TEST-d.xml"}},
      {{"/TEST-a.xml", "TEST-a.xml"}, {}, {}},
      {{"./TEST-a.xml"}, {}, {"./TEST-a.xml"}},
      {{"**/TEST-a.xml"}, {}, {"./TEST-a.xml"}},
      // An exclude pattern drops files too, not only directories.
      {{"**/*.xml"},
       {"**/test-c.xml", "**/node_modules/**"},
       {"./TEST-a.xml", "./build/test-results/TEST-b.xml"}},
      // A file in an excluded directory stays out even when it matches an include pattern.
      {{"**/TEST-*.xml", "./node_modules/pkg/TEST-d.xml"},
       {"**/pkg"},
       {"./TEST-a.xml", "./build/test-results/TEST-b.xml"}},
      // Excluding the root's own walk path excludes everything.
      {{"**"}, {"."}, {}},
      {{"**"}, {"*"}, {}},
      {{"**"}, {"**"}, {}},
      {{}, {}, {}},
      {{"**/*.md"}, {}, {"./B.md", "./a-b.md", "./a.md", "./a/b.md"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(collect(c.include, c.exclude), c.expected)
        << ::testing::PrintToString(c.include) << " / " << ::testing::PrintToString(c.exclude);
  }
}

TEST_F(CollectFiles, SortsByUtf16CodeUnits) {
  // U+FB01 comes before U+1F600 in byte (code point) order, but after it in UTF-16 order,
  // where U+1F600 starts with the surrogate 0xD83D.
  write("\xEF\xAC\x81.txt");
  write("\xF0\x9F\x98\x80.txt");
  write("~.txt");
  EXPECT_EQ(collect({"**/*.txt"}, {}),
            (Strings{"./~.txt", "./\xF0\x9F\x98\x80.txt", "./\xEF\xAC\x81.txt"}));
}

TEST(CollectFilesOrder, SortsByTheBytesOfTheWholePathWhereNamesHoldBytesBelowTheSeparator) {
  // Names with " ", "!", "-", "." (all below "/") beside directories with the same start, at
  // several depths: the order is that of the whole paths, not of the names level by level.
  testing::TempDir dir;
  Strings written = {"a/1", "a.txt", "a-b/2", "a!",    "a/b/c", "ab",        "a b/3",
                     "a0",  "a/b.c", "a/b-c", "a/b/-", "b",     "a.txt.d/e", "a/b!/f"};
  for (const auto& name : written) {
    dir.write(name, "x");
  }
  Strings expected;
  for (const auto& name : written) {
    expected.push_back(dir.path().string() + "/" + name);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(texts(collectFiles(dir.path(), {"**"}, {})), expected);
}

TEST_F(CollectFiles, CompilesEveryPatternBeforeTheWalk) {
  EXPECT_THROW(collectFiles("./missing", {"**"}, {"[a"}), InvalidGlobPattern);
  EXPECT_THROW(collectFiles("./missing", {"**"}, {}), std::system_error);
}

TEST(CollectFilesRoots, KeepsTheRootTextAsGivenAfterCleaningItsSlashes) {
  testing::TempDir dir;
  dir.write("sub/r.xml", "x");
  const std::string root = dir.path().string();
  EXPECT_EQ(texts(collectFiles(root + "//", {"**/*.xml"}, {})), (Strings{root + "/sub/r.xml"}));
  EXPECT_EQ(texts(collectFiles(root + "/sub/r.xml", {"**"}, {})), (Strings{root + "/sub/r.xml"}));
}

TEST(CollectFilesRoots, ADirectoryThatCannotBeOpenedIsAnError) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "permissions do not stop root";
  }
  testing::TempDir dir;
  dir.write("locked/r.xml", "x");
  fs::permissions(dir.path() / "locked", fs::perms::none);
  EXPECT_THROW(collectFiles(dir.path(), {"**"}, {}), std::system_error);
  // An excluded directory is never opened.
  EXPECT_TRUE(collectFiles(dir.path(), {"**"}, {"**/locked"}).empty());
  fs::permissions(dir.path() / "locked", fs::perms::owner_all);
}

TEST(CollectFilesPruning, NeverListsAnExcludedDirectory) {
  testing::TempDir dir;
  dir.write("build/TEST-a.xml", "x");
  dir.write("src/main.cpp", "x");
  for (int i = 0; i < 20; ++i) {
    dir.write("node_modules/pkg" + std::to_string(i) + "/deep/TEST-x.xml", "x");
  }
  WalkCounters everything;
  auto all = collectFiles(dir.path(), {"**/TEST-*.xml"}, {}, &everything);
  EXPECT_EQ(all.size(), 21u);
  EXPECT_EQ(everything.directoriesListed, 1u + 2u + 1u + 20u * 2u);

  WalkCounters pruned;
  auto kept = collectFiles(dir.path(), {"**/TEST-*.xml"}, {"**/node_modules"}, &pruned);
  EXPECT_EQ(texts(kept), (Strings{dir.path().string() + "/build/TEST-a.xml"}));
  // The root, build and src; node_modules is seen as an entry of the root but never listed.
  EXPECT_EQ(pruned.directoriesListed, 3u);
  EXPECT_EQ(pruned.entriesSeen, 3u + 1u + 1u);
}

struct LocalPathCase {
  const char* file;
  const char* base;
  const char* expected;
};

TEST(AsLocalPathTo, StripsTheBaseAndItsSeparatorOrGivesTheAbsolutePath) {
  const fs::path cwd = "/work/dir";
  const std::vector<LocalPathCase> cases{
      {"./build/x.xml", "./", "build/x.xml"},
      {"build/x.xml", ".", "build/x.xml"},
      {"/work/dir/a/b.txt", "./", "a/b.txt"},
      {"./a/./b/../c.txt", "./a", "c.txt"},
      {"./a//b.txt", "a/", "b.txt"},
      {"/elsewhere/f.txt", "./", "/elsewhere/f.txt"},
      // The prefix test is separator-aware: "dir-b" is not inside "dir".
      {"./dir-b/f", "./dir", "/work/dir/dir-b/f"},
      {"/work/dir", "./", "/work/dir"},
      // Below the root of the file system the doubled separator never matches.
      {"/x/y", "/", "/x/y"},
      {"../other/f.txt", "../other", "f.txt"},
      {"/work/../x", "/", "/x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(asLocalPathTo(c.file, c.base, cwd), c.expected) << c.file << " against " << c.base;
  }
}

TEST(AsLocalPathTo, UsesTheCurrentDirectoryByDefault) {
  EXPECT_EQ(asLocalPathTo(fs::current_path() / "x" / "y.txt", "./"), "x/y.txt");
}

}  // namespace
}  // namespace ostrevane::cli::files

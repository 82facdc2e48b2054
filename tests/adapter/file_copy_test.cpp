#include "adapter/file_copy.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

#include "support/bounded_call.hpp"
#include "support/proc_files.hpp"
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

// The rename that gives a finished file its name: never over an entry, not even a dangling
// link; a missing file fails naming the new name.
TEST(FileCopyTest, RenameExclusivelyNeverReplacesAnExistingEntry) {
  TempDir temp;
  const fs::path from = temp.write("from", "new");
  const fs::path existing = temp.write("existing", "old");
  EXPECT_FALSE(renameExclusively(from, existing));
  EXPECT_EQ(readFile(existing), "old");
  fs::create_symlink(temp.path() / "target", temp.path() / "link");
  EXPECT_FALSE(renameExclusively(from, temp.path() / "link"));
  EXPECT_FALSE(fs::exists(temp.path() / "target"));
  EXPECT_EQ(readFile(from), "new");

  ASSERT_TRUE(renameExclusively(from, temp.path() / "renamed"));
  EXPECT_FALSE(fs::exists(from));
  EXPECT_EQ(readFile(temp.path() / "renamed"), "new");
  try {
    renameExclusively(from, temp.path() / "again");
    FAIL() << "no error";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(std::string(error.what()), "cannot rename to " + (temp.path() / "again").string() +
                                             ": No such file or directory");
  }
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

  // A file name is text from the workspace: its control characters are escaped.
  try {
    copyFileExclusively(temp.path() / "gone\x1b[2J\n", temp.path() / "to");
    FAIL() << "no error";
  } catch (const std::system_error& error) {
    EXPECT_EQ(std::string(error.what()),
              "cannot open " + temp.path().string() + "/gone%1B[2J%0A: No such file or directory");
  }

  EXPECT_THROW(copyFileExclusively(temp.write("from", "x"), temp.path() / "no" / "such" / "dir"),
               std::system_error);
}

// Whatever the path names that is no regular file, after following symbolic links, fails
// before anything is created, naming the path and why; a FIFO without a writer is not waited on.
TEST(FileCopyTest, APathThatIsNoRegularFileFailsWithoutWaiting) {
  TempDir temp;
  fs::create_directory(temp.path() / "dir");
  ASSERT_EQ(::mkfifo((temp.path() / "fifo").c_str(), 0600), 0);
  // A socket's path must be short; the temporary directory's may be long, so bind it relative.
  const fs::path socketPath = temp.path() / "s";
  const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(server, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketName = fs::relative(socketPath).string();
  ASSERT_LT(socketName.size(), sizeof address.sun_path) << socketName;
  std::memcpy(address.sun_path, socketName.c_str(), socketName.size() + 1);
  ASSERT_EQ(::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  fs::create_symlink(temp.path() / "fifo", temp.path() / "link-to-fifo");
  fs::create_symlink(temp.path() / "dir", temp.path() / "link-to-dir");

  struct Case {
    fs::path from;
    std::error_code code;
    std::string reason;
  };
  const std::error_code isDirectory = std::make_error_code(std::errc::is_a_directory);
  const std::vector<Case> cases{
      {temp.path() / "dir", isDirectory, "Is a directory"},
      {temp.path() / "link-to-dir", isDirectory, "Is a directory"},
      {temp.path() / "fifo", notRegularFile(), "Not a regular file"},
      {temp.path() / "link-to-fifo", notRegularFile(), "Not a regular file"},
      {socketPath, notRegularFile(), "Not a regular file"},
      {"/dev/null", notRegularFile(), "Not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from.string());
    try {
      copyFileExclusively(c.from, temp.path() / "to");
      ADD_FAILURE() << "no error";
    } catch (const std::system_error& error) {
      EXPECT_EQ(error.code(), c.code);
      EXPECT_EQ(std::string(error.what()), "cannot open " + c.from.string() + ": " + c.reason);
    }
    EXPECT_FALSE(fs::exists(temp.path() / "to"));
  }
  ::close(server);

  // A symbolic link to a regular file is that file.
  fs::create_symlink(temp.write("regular", "bytes"), temp.path() / "link-to-regular");
  ASSERT_TRUE(copyFileExclusively(temp.path() / "link-to-regular", temp.path() / "to"));
  EXPECT_EQ(readFile(temp.path() / "to"), "bytes");
}

// A log that its writer keeps growing is copied as it was when the copy began: the writer here
// appends as soon as the copy has written its first bytes, so whatever it adds came after.
TEST(FileCopyTest, AFileGrowingDuringTheCopyIsCopiedAtItsSizeWhenTheCopyBegan) {
  TempDir temp;
  std::string content;
  for (int i = 0; i < 8 * (1 << 20); ++i) {
    content.push_back(static_cast<char>('a' + i % 26));
  }
  const fs::path from = temp.write("log", content);
  const fs::path to = temp.path() / "copy";
  std::atomic<bool> copied{false};
  std::atomic<bool> appended{false};
  std::thread writer([&] {
    std::error_code ignored;
    while (!copied && fs::file_size(to, ignored) == 0) {
    }
    std::ofstream(from, std::ios::binary | std::ios::app) << std::string(std::size_t{1} << 20, '+');
    appended = true;
  });
  const FileCopy done = copyFileExclusively(from, to);
  copied = true;
  writer.join();
  ASSERT_TRUE(done);
  EXPECT_FALSE(done.cut);
  ASSERT_TRUE(appended);
  EXPECT_EQ(fs::file_size(to), content.size());
  EXPECT_TRUE(readFile(to) == content);
}

// A file that reports a size of 0 when its copy begins is copied to its end: the files of /proc
// hold text all the same.
TEST(FileCopyTest, AFileThatReportsNoSizeIsCopiedToItsEnd) {
  TempDir temp;
  for (const fs::path& file : testing::sizelessProcFiles()) {
    const fs::path to = temp.path() / file.filename();
    const FileCopy copy = copyFileExclusively(file, to);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy.cut);
    testing::expectCopyOfProcFile(file, readFile(to));
  }
}

// The kernel's log reports no size, and once drained a read of it waits for the next message:
// its copy ends where a read would block. Only root can open it.
TEST(FileCopyTest, AFileThatReportsNoSizeIsCopiedWithoutWaiting) {
  const int probe = ::open("/proc/kmsg", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (probe < 0) {
    GTEST_SKIP() << "/proc/kmsg cannot be opened here";
  }
  ::close(probe);
  TempDir temp;
  testing::callWithinBounds(
      [&] {
        const FileCopy copy = copyFileExclusively("/proc/kmsg", temp.path() / "kmsg");
        EXPECT_TRUE(copy);
        EXPECT_FALSE(copy.cut);
      },
      std::chrono::seconds(20), std::size_t{512} << 20);
  EXPECT_TRUE(fs::is_regular_file(temp.path() / "kmsg"));
}

// Past the bound, the copy holds the file's first bytes and says it was cut: of the kernel's
// version, and of the page map of the process, which reports no size either and goes on for far
// longer than that (it is read in multiples of 8 bytes only). A file that ends at the bound is
// whole.
TEST(FileCopyTest, AFileThatReportsNoSizeIsCopiedNoFurtherThanTheBound) {
  TempDir temp;
  const std::string version = readFile("/proc/version");
  struct Case {
    fs::path from;
    std::uint64_t limit;
    bool cut;
  };
  for (const Case& c :
       {Case{"/proc/version", 16, true}, Case{"/proc/version", version.size(), false},
        Case{"/proc/self/pagemap", (1 << 20) + 8, true}}) {
    SCOPED_TRACE(c.from.string() + " up to " + std::to_string(c.limit));
    const fs::path to = temp.path() / (c.from.filename().string() + std::to_string(c.limit));
    const FileCopy copy = copyFileExclusively(c.from, to, c.limit);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy.cut, c.cut);
    const std::string copied = readFile(to);
    EXPECT_EQ(copied.size(), c.limit);
    if (c.from == "/proc/version") {
      EXPECT_EQ(copied, version.substr(0, c.limit));
    }
  }
}

// A log created empty that its writer fills as fast as it can, from the moment its copy has
// begun: the copy ends all the same, holding the log's first bytes.
TEST(FileCopyTest, AFileCreatedEmptyAndWrittenFastEndsItsCopy) {
  TempDir temp;
  const fs::path from = temp.write("log", "");
  const fs::path to = temp.path() / "copy";
  constexpr std::uint64_t kLimit = std::uint64_t{4} << 20;
  std::atomic<bool> copied{false};
  std::thread writer([&] {
    // The copy creates its file once it has measured the log.
    while (!copied && !fs::exists(to)) {
    }
    std::ofstream log(from, std::ios::binary | std::ios::app);
    std::string block(std::size_t{64} << 10, 'x');
    for (int i = 0; !copied; ++i) {
      block[0] = static_cast<char>('a' + i % 26);
      log << block << std::flush;
    }
  });
  const FileCopy done = copyFileExclusively(from, to, kLimit);
  copied = true;
  writer.join();
  ASSERT_TRUE(done);
  const std::string copy = readFile(to);
  EXPECT_LE(copy.size(), kLimit);
  EXPECT_TRUE(readFile(from).compare(0, copy.size(), copy) == 0);
}

}  // namespace
}  // namespace ostrevane::adapter

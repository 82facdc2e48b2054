// A regular file opened for reading: never waiting, never handing out what is no regular file,
// and read no further than its bound.

#include "adapter/regular_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/bounded_call.hpp"
#include "support/fifo_reader.hpp"
#include "support/temp_dir.hpp"

namespace ostrevane::adapter {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempDir;

constexpr std::chrono::seconds kHang{20};
constexpr std::size_t kMemory = std::size_t{512} << 20;

// Everything read() gives, in reads of 4 KiB.
std::string readAll(RegularFile& file) {
  std::string bytes;
  std::string buffer(4096, '\0');
  for (;;) {
    std::error_code error;
    const std::size_t count = file.read(buffer.data(), buffer.size(), error);
    EXPECT_FALSE(error) << error.message();
    if (count == 0 || error) {
      return bytes;
    }
    bytes.append(buffer, 0, count);
  }
}

RegularFile openOrFail(const fs::path& path, std::optional<ReadBound> bound = std::nullopt) {
  std::error_code error;
  RegularFile file = RegularFile::open(path, error, bound);
  EXPECT_FALSE(error) << path << ": " << error.message();
  return file;
}

// The kernel's log reports no size, and once drained a read of it waits for the next message
// (a tracing pipe does the same): it is read without waiting, to where a read would block. Only
// root can open it; there is no such file that anyone else can open.
TEST(RegularFileTest, AFileThatReportsNoSizeEndsWhereAReadWouldBlock) {
  const int probe = ::open("/proc/kmsg", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (probe < 0) {
    GTEST_SKIP() << "/proc/kmsg cannot be opened here";
  }
  ::close(probe);
  for (const bool bounded : {false, true}) {
    SCOPED_TRACE(bounded ? "bounded" : "whole");
    testing::callWithinBounds(
        [&] {
          RegularFile file = openOrFail(
              "/proc/kmsg", bounded ? std::optional<ReadBound>(ReadBound{}) : std::nullopt);
          EXPECT_EQ(file.size(), 0U);
          readAll(file);
          EXPECT_FALSE(file.cut());
        },
        kHang, kMemory);
  }
}

// With a bound, a file is read no further than it held when it was opened, and one that
// reported a size of 0 then no further than the bound for such a file; only the latter, going on
// past its bound, is cut. The page map of a process goes on for far longer than any bound (and
// is read in multiples of 8 bytes only).
TEST(RegularFileTest, ABoundedFileIsReadUpToItsSizeOrTheSizelessBound) {
  TempDir temp;
  const std::string version = readFile("/proc/version");
  ASSERT_GT(version.size(), 16U);
  struct Case {
    fs::path file;
    std::uint64_t limit;
    std::size_t size;
    bool cut;
  };
  const std::vector<Case> cases{
      {"/proc/version", 16, 16, true},
      {"/proc/version", version.size(), version.size(), false},
      {"/proc/version", 1 << 20, version.size(), false},
      {"/proc/self/pagemap", (1 << 20) + 8, (1 << 20) + 8, true},
      // A regular file is read to its size however small the sizeless bound.
      {temp.write("regular", std::string(100, 'r')), 16, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string() + " up to " + std::to_string(c.limit));
    RegularFile file = openOrFail(c.file, ReadBound{c.limit});
    const std::string bytes = readAll(file);
    EXPECT_EQ(bytes.size(), c.size);
    EXPECT_EQ(file.cut(), c.cut);
    if (c.file == "/proc/version") {
      EXPECT_EQ(bytes, version.substr(0, c.size));
    }
    // The end stays the end.
    char more = 0;
    std::error_code error;
    EXPECT_EQ(file.read(&more, 1, error), 0U);
  }

  // What a file gains after it was opened is left out, silently; without a bound it is read.
  const fs::path log = temp.write("log", "first\n");
  RegularFile bounded = openOrFail(log, ReadBound{});
  RegularFile whole = openOrFail(log);
  std::ofstream(log, std::ios::binary | std::ios::app) << "second\n";
  EXPECT_EQ(readAll(bounded), "first\n");
  EXPECT_FALSE(bounded.cut());
  EXPECT_EQ(readAll(whole), "first\nsecond\n");
}

// While another thread swaps the path between a regular file and a FIFO without a writer as fast
// as it can, every open either fails as no regular file or gives the regular file's bytes: it
// never waits for a writer (it opens without waiting) and never hands out the FIFO (it checks
// the kind of what it opened, not of what the path named a moment before).
TEST(RegularFileTest, APathSwappedBetweenAFileAndAFifoNeverWaitsNorGivesTheFifo) {
  TempDir temp;
  const fs::path path = temp.write("entry", "regular");
  const fs::path other = temp.path() / "other";
  ASSERT_EQ(::mkfifo(other.c_str(), 0600), 0);
  std::atomic<bool> stop{false};
  // Exchanged, never removed: the FIFO that an open may wait on stays at one of the two names,
  // where the watchdog's writer finds it.
  std::thread swapper([&] {
    while (!stop) {
      ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
    }
  });
  int opened = 0;
  int refused = 0;
  testing::callWithoutAWriter(path, [&] {
    for (int i = 0; i < 100000 && !::testing::Test::HasFailure(); ++i) {
      std::error_code error;
      RegularFile file = RegularFile::open(path, error);
      if (error) {
        EXPECT_EQ(error, notRegularFile()) << error.message();
        ++refused;
        continue;
      }
      ++opened;
      EXPECT_EQ(file.size(), 7U);
      EXPECT_EQ(readAll(file), "regular");
    }
  });
  stop = true;
  swapper.join();
  EXPECT_GT(opened, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace ostrevane::adapter

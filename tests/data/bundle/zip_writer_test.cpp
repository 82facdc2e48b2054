#include "data/bundle/zip_writer.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "data/bundle/zip_inspection.hpp"
#include "support/bounded_call.hpp"
#include "support/temp_dir.hpp"

namespace ostrevane::data {
namespace {

using ::ostrevane::testing::entryNames;
using ::ostrevane::testing::readArchive;
using ::ostrevane::testing::TempDir;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string randomBytes(std::size_t size) {
  std::mt19937 generator(7);
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    byte = static_cast<char>(generator() & 0xff);
  }
  return bytes;
}

std::string text(std::size_t lines) {
  std::string out;
  for (std::size_t i = 0; i < lines; ++i) {
    out += "line " + std::to_string(i * 7919 % 1000) + " of some repeating text\n";
  }
  return out;
}

TEST(ZipWriter, WritesEntriesInOrderAllDeflatedAtTheDefaultLevel) {
  const TempDir dir;
  const auto compressible = dir.write("staged/text", text(5000));
  const auto incompressible = dir.write("staged/noise", randomBytes(100000));
  const auto empty = dir.write("staged/empty", "");
  const auto archivePath = dir.path() / "out.zip";

  ZipWriter writer = ZipWriter::create(archivePath);
  writer.addBytes("z-first", "{\"events\":\"x\"}");
  writer.addFile("b-text", compressible);
  writer.addFile("a-noise", incompressible);
  writer.addFile("c-empty", empty);
  writer.addBytes("d-bytes", text(10));
  EXPECT_EQ(writer.size(), 5u);
  const ZipCloseResult result = writer.close();
  ASSERT_TRUE(result.ok()) << result.message();

  const auto entries = readArchive(archivePath);
  ASSERT_THAT(entryNames(entries),
              ElementsAre("z-first", "b-text", "a-noise", "c-empty", "d-bytes"));
  EXPECT_EQ(entries[0].content, "{\"events\":\"x\"}");
  EXPECT_EQ(entries[1].content, text(5000));
  EXPECT_EQ(entries[2].content, randomBytes(100000));
  EXPECT_EQ(entries[3].content, "");
  EXPECT_EQ(entries[4].content, text(10));
  ::ostrevane::testing::expectDefaultDeflate(archivePath);
  ::ostrevane::testing::expectExternalReadersAccept(archivePath, entryNames(entries));
}

// Members cut into chunks and deflated on several threads must read back exactly as the
// single-stream writer's do, at the chunk sizes' edges: below one chunk, exactly one, an exact
// multiple, and many chunks with a tail, from files and from memory; and standard readers must
// accept the joined streams and their combined CRCs.
TEST(ZipWriter, ChunkedParallelDeflateKeepsTheSingleStreamContent) {
  constexpr std::size_t kChunk = DeflateOptions::kMinChunkSize * 2;
  const TempDir dir;
  // Text that repeats across chunk boundaries (so that the dictionary matters), with noise in
  // between that deflate cannot shrink.
  std::string mixed = text(20000);
  mixed.insert(mixed.size() / 3, randomBytes(3 * kChunk + 17));
  mixed.resize(40 * kChunk + 1234);
  struct Member {
    std::string name;
    std::string content;
    bool inMemory;
  };
  const std::vector<Member> members = {
      {"small", text(10), false},
      {"one-chunk", text(5000).substr(0, kChunk), false},
      {"exact-multiple", text(20000).substr(0, 8 * kChunk), false},
      {"many-chunks", mixed, false},
      {"empty", "", false},
      {"many-chunks-in-memory", mixed.substr(0, 5 * kChunk + 7), true},
      {"one-chunk-in-memory", mixed.substr(kChunk, kChunk), true},
  };
  const auto write = [&](const std::string& name, DeflateOptions options) {
    const auto archivePath = dir.path() / name;
    ZipWriter writer = ZipWriter::create(archivePath, options);
    for (const Member& member : members) {
      if (member.inMemory) {
        writer.addBytes(member.name, member.content);
      } else {
        writer.addFile(member.name, dir.write("staged/" + member.name, member.content));
      }
    }
    const ZipCloseResult result = writer.close();
    EXPECT_TRUE(result.ok()) << result.message();
    return archivePath;
  };

  // Every member fits one chunk here, so each is one zlib stream.
  const auto single = write("single.zip", {.threads = 1, .chunkSize = 4 << 20});
  ::ostrevane::testing::expectDefaultDeflate(single);
  const auto reference = readArchive(single);
  ASSERT_EQ(reference.size(), members.size());

  for (const unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(::testing::Message() << threads << " threads");
    const auto parallel =
        write(fmt::format("parallel-{}.zip", threads), {.threads = threads, .chunkSize = kChunk});
    const auto entries = readArchive(parallel);
    ASSERT_EQ(entries.size(), members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
      SCOPED_TRACE(members[i].name);
      EXPECT_EQ(entries[i].name, members[i].name);
      EXPECT_TRUE(entries[i].content == reference[i].content);
      EXPECT_TRUE(entries[i].content == members[i].content);
      if (members[i].content.size() <= kChunk) {
        EXPECT_TRUE(entries[i].compressed == reference[i].compressed);
      } else {
        // Really split, and still within 1 % of the single stream.
        EXPECT_NE(entries[i].compressed.size(), reference[i].compressed.size());
        EXPECT_LE(entries[i].compressed.size(), reference[i].compressed.size() * 101 / 100);
      }
    }
    ::ostrevane::testing::expectExternalReadersAccept(parallel, entryNames(entries));
  }
}

// A file member whose first bytes were deflated ahead of time, piece by piece, and whose rest
// the writer deflates after them, must read back exactly as the file is (CRC included, which
// libzip checks), with a rest of nothing, of less than a chunk and of many chunks, and with
// pieces of the chunk size and of other sizes; standard readers must accept it.
TEST(ZipWriter, AMemberWithADeflatedPrefixReadsBackWhole) {
  constexpr std::size_t kChunk = DeflateOptions::kMinChunkSize * 2;
  const TempDir dir;
  std::string content = text(30000);
  content.insert(content.size() / 2, randomBytes(2 * kChunk + 5));
  struct Case {
    std::string name;
    std::size_t prefix;
    std::size_t piece;
    std::size_t size;
  };
  const std::vector<Case> cases = {
      {"rest-empty", 6 * kChunk, kChunk, 6 * kChunk},
      {"rest-small", 4 * kChunk, kChunk, 4 * kChunk + 100},
      {"rest-many-chunks", 3 * kChunk, kChunk, content.size()},
      {"odd-pieces", 5 * kChunk + 333, 40000, content.size()},
      {"one-piece", 1000, 4096, 50000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string member = content.substr(0, c.size);
    std::string deflated;
    for (std::size_t at = 0; at < c.prefix; at += c.piece) {
      const std::size_t from = at - std::min(at, DeflateOptions::kMinChunkSize);
      ASSERT_TRUE(deflatePiece(
          std::string_view(member).substr(from, at - from),
          std::string_view(member).substr(at, std::min(c.piece, c.prefix - at)), deflated));
    }
    const DeflatedPrefix prefix{
        dir.write("staged/" + c.name + ".deflated", deflated), c.prefix,
        static_cast<std::uint32_t>(crc32_z(
            crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(member.data()), c.prefix))};
    const auto archivePath = dir.path() / (c.name + ".zip");
    ZipWriter writer = ZipWriter::create(archivePath, {.threads = 3, .chunkSize = kChunk});
    writer.addBytes("first", "x");
    writer.addFile("member", dir.write("staged/" + c.name, member), prefix);
    writer.addFile("after", dir.write("staged/" + c.name + ".after", text(10)));
    const ZipCloseResult result = writer.close();
    ASSERT_TRUE(result.ok()) << result.message();
    const auto entries = readArchive(archivePath);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_TRUE(entries[1].content == member);
    EXPECT_EQ(entries[2].content, text(10));
    ::ostrevane::testing::expectExternalReadersAccept(archivePath, entryNames(entries));
  }
}

// A small archive is assembled in memory and deflated on the calling thread; it must hold what
// the usual way (libzip's temporary file, the thread pool) writes, entry for entry and byte for
// byte in every deflate stream, and standard readers must accept it. A file that has grown past
// the limit by the time the archive is written gives the bytes it had when it was added.
TEST(ZipWriter, ASmallArchiveAssembledInMemoryMatchesTheUsualWay) {
  const TempDir dir;
  const auto text100 = dir.write("staged/text", text(100));
  const auto noise = dir.write("staged/noise", randomBytes(3000));
  const auto empty = dir.write("staged/empty", "");
  const auto growing = dir.write("staged/growing", text(10));
  const auto write = [&](const std::string& name, std::size_t inMemoryArchive,
                         bool growBeforeClose) {
    const auto archivePath = dir.path() / name;
    DeflateOptions options;
    options.inMemoryArchive = inMemoryArchive;
    ZipWriter writer = ZipWriter::create(archivePath, options);
    writer.addBytes(".meta", "{\"events\":\"e\"}");
    writer.addFile("text", text100);
    writer.addFile("noise", noise);
    writer.addFile("empty", empty);
    writer.addFile("growing", growing);
    writer.addBytes("e", text(20));
    if (growBeforeClose) {
      dir.write("staged/growing", text(20000));
    }
    const ZipCloseResult result = writer.close();
    EXPECT_TRUE(result.ok()) << result.message();
    return archivePath;
  };

  const auto usual = readArchive(write("usual.zip", 0, false));
  const auto inMemoryPath = write("in-memory.zip", DeflateOptions{}.inMemoryArchive, false);
  const auto inMemory = readArchive(inMemoryPath);
  ASSERT_EQ(inMemory.size(), usual.size());
  for (std::size_t i = 0; i < usual.size(); ++i) {
    SCOPED_TRACE(usual[i].name);
    EXPECT_EQ(inMemory[i].name, usual[i].name);
    EXPECT_EQ(inMemory[i].method, usual[i].method);
    EXPECT_TRUE(inMemory[i].content == usual[i].content);
    EXPECT_TRUE(inMemory[i].compressed == usual[i].compressed);
  }
  EXPECT_EQ(std::filesystem::file_size(inMemoryPath),
            std::filesystem::file_size(dir.path() / "usual.zip"));
  ::ostrevane::testing::expectExternalReadersAccept(inMemoryPath, entryNames(inMemory));

  const auto grown = readArchive(write("grown.zip", 10000, true));
  ASSERT_THAT(entryNames(grown), ElementsAre(".meta", "text", "noise", "empty", "growing", "e"));
  EXPECT_EQ(grown[4].content, text(10));
}

TEST(ZipWriter, CreateTruncatesAnExistingFileAndFailsForAMissingDirectory) {
  const TempDir dir;
  const auto existing = dir.write("old.zip", "not an archive at all");
  ZipWriter writer = ZipWriter::create(existing);
  EXPECT_EQ(::ostrevane::testing::readFile(existing), "");
  writer.addBytes("only", "bytes");
  ASSERT_TRUE(writer.close().ok());
  EXPECT_THAT(entryNames(readArchive(existing)), ElementsAre("only"));

  const auto missing = dir.path() / "no" / "such" / "dir" / "out.zip";
  try {
    (void)ZipWriter::create(missing);
    FAIL() << "created an archive in a missing directory";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    EXPECT_THAT(error.what(), HasSubstr(missing.string()));
  }
}

TEST(ZipWriter, AFileThatCannotBeOpenedFailsWhenAdded) {
  const TempDir dir;
  ZipWriter writer = ZipWriter::create(dir.path() / "out.zip");
  const auto missing = dir.path() / "missing";
  try {
    writer.addFile("m", missing);
    FAIL() << "added a missing file";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    EXPECT_THAT(error.what(), HasSubstr(missing.string()));
  }
  EXPECT_EQ(writer.size(), 0u);
  writer.addBytes("kept", "k");
  ASSERT_TRUE(writer.close().ok());
  EXPECT_THAT(entryNames(readArchive(dir.path() / "out.zip")), ElementsAre("kept"));
}

// A log that another process keeps writing: the entry holds what the file held when it was
// added, whether the file is read in chunks by the reader or whole by a worker.
TEST(ZipWriter, AFileGrownAfterItWasAddedGivesTheBytesItHadThen) {
  constexpr std::size_t kChunk = DeflateOptions::kMinChunkSize * 2;
  const TempDir dir;
  struct Case {
    std::string name;
    std::string content;
  };
  for (const Case& c : std::vector<Case>{{"chunked", text(3 * kChunk / 40) + randomBytes(100)},
                                         {"whole", text(kChunk / 200)}}) {
    SCOPED_TRACE(c.name);
    const auto log = dir.write(c.name + ".log", c.content);
    const auto archivePath = dir.path() / (c.name + ".zip");
    ZipWriter writer =
        ZipWriter::create(archivePath, {.threads = 4, .chunkSize = kChunk, .inMemoryArchive = 0});
    writer.addBytes(".meta", "{}");
    writer.addFile("log", log);
    writer.addBytes("after", "a");
    std::ofstream(log, std::ios::binary | std::ios::app) << text(kChunk / 4);
    const ZipCloseResult result = writer.close();
    ASSERT_TRUE(result.ok()) << result.message();
    EXPECT_TRUE(result.cutEntries().empty());
    const auto entries = readArchive(archivePath);
    ASSERT_THAT(entryNames(entries), ElementsAre(".meta", "log", "after"));
    EXPECT_EQ(entries[1].content.size(), c.content.size());
    EXPECT_TRUE(entries[1].content == c.content);
  }
}

// A file that reports a size of 0 when it is added is read to its end, but no further than the
// bound: the entry holds the first bytes of the kernel's version, and of the page map of the
// process, which goes on for far longer (and is read in multiples of 8 bytes only); assembled in
// memory or the usual way. An entry cut so is named; one whose file ends at the bound is not.
TEST(ZipWriter, AFileThatReportsNoSizeGivesItsBytesUpToTheBound) {
  const TempDir dir;
  const std::string version = ::ostrevane::testing::readFile("/proc/version");
  ASSERT_GT(version.size(), 16U);
  struct Case {
    std::filesystem::path file;
    std::uint64_t limit;
    std::size_t size;
    bool cut;
  };
  for (const Case& c : {Case{"/proc/version", 1 << 20, version.size(), false},
                        Case{"/proc/version", version.size(), version.size(), false},
                        Case{"/proc/version", 16, 16, true},
                        Case{"/proc/self/pagemap", (1 << 20) + 8, (1 << 20) + 8, true}}) {
    for (const std::size_t inMemoryArchive : {std::size_t{0}, DeflateOptions{}.inMemoryArchive}) {
      SCOPED_TRACE(c.file.string() + " up to " + std::to_string(c.limit) +
                   (inMemoryArchive > 0 ? " in memory" : ""));
      const auto archivePath = dir.path() / "out.zip";
      ZipWriter writer = ZipWriter::create(
          archivePath, {.inMemoryArchive = inMemoryArchive, .sizelessFileLimit = c.limit});
      writer.addBytes(".meta", "{}");
      writer.addFile("proc", c.file);
      writer.addBytes("after", "a");
      const ZipCloseResult result = writer.close();
      ASSERT_TRUE(result.ok()) << result.message();
      EXPECT_EQ(result.cutEntries(),
                c.cut ? std::vector<std::string>{"proc"} : std::vector<std::string>{});
      const auto entries = readArchive(archivePath);
      ASSERT_THAT(entryNames(entries), ElementsAre(".meta", "proc", "after"));
      EXPECT_EQ(entries[1].content.size(), c.size);
      if (c.file == "/proc/version") {
        EXPECT_EQ(entries[1].content, version.substr(0, c.size));
      }
    }
  }
}

// The kernel's log reports no size, and once drained a read of it waits for the next message:
// its entry ends where a read would block, read by the reader in chunks or on this thread. Only
// root can open it.
TEST(ZipWriter, AFileThatReportsNoSizeIsReadWithoutWaiting) {
  const int probe = ::open("/proc/kmsg", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (probe < 0) {
    GTEST_SKIP() << "/proc/kmsg cannot be opened here";
  }
  ::close(probe);
  const TempDir dir;
  for (const std::size_t inMemoryArchive : {std::size_t{0}, DeflateOptions{}.inMemoryArchive}) {
    SCOPED_TRACE(inMemoryArchive > 0 ? "in memory" : "the usual way");
    ::ostrevane::testing::callWithinBounds(
        [&] {
          ZipWriter writer =
              ZipWriter::create(dir.path() / "out.zip", {.inMemoryArchive = inMemoryArchive});
          writer.addFile("kmsg", "/proc/kmsg");
          writer.addBytes("after", "a");
          const ZipCloseResult result = writer.close();
          ASSERT_TRUE(result.ok()) << result.message();
          EXPECT_TRUE(result.cutEntries().empty());
          EXPECT_THAT(entryNames(readArchive(dir.path() / "out.zip")),
                      ElementsAre("kmsg", "after"));
        },
        std::chrono::seconds(20), std::size_t{512} << 20);
  }
}

// A log created empty that its writer fills as fast as it can while the archive is written:
// the archive is written all the same, its entry holding the log's first bytes.
TEST(ZipWriter, AFileAddedEmptyAndWrittenFastEndsItsEntry) {
  const TempDir dir;
  const auto log = dir.write("staged/log", "");
  const auto archivePath = dir.path() / "out.zip";
  constexpr std::uint64_t kLimit = std::uint64_t{4} << 20;
  ZipWriter writer =
      ZipWriter::create(archivePath, {.inMemoryArchive = 0, .sizelessFileLimit = kLimit});
  writer.addFile("log", log);
  std::atomic<bool> closed{false};
  std::thread appender([&] {
    std::ofstream out(log, std::ios::binary | std::ios::app);
    std::string block(std::size_t{64} << 10, 'x');
    for (int i = 0; !closed; ++i) {
      block[0] = static_cast<char>('a' + i % 26);
      out << block << std::flush;
    }
  });
  const ZipCloseResult result = writer.close();
  closed = true;
  appender.join();
  ASSERT_TRUE(result.ok()) << result.message();
  const auto entries = readArchive(archivePath);
  ASSERT_THAT(entryNames(entries), ElementsAre("log"));
  EXPECT_LE(entries[0].content.size(), kLimit);
  EXPECT_TRUE(::ostrevane::testing::readFile(log).compare(0, entries[0].content.size(),
                                                          entries[0].content) == 0);
}

// A FIFO, a socket or a device fails where it is added, without waiting for a writer; so does a
// directory.
TEST(ZipWriter, APathThatIsNoRegularFileFailsWhenAdded) {
  const TempDir dir;
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(dir.path() / "dir");
  ZipWriter writer = ZipWriter::create(dir.path() / "out.zip");
  for (const std::filesystem::path& path :
       {dir.path() / "fifo", dir.path() / "dir", std::filesystem::path("/dev/null")}) {
    SCOPED_TRACE(path.string());
    EXPECT_THROW(writer.addFile("m", path), std::system_error);
  }
  EXPECT_EQ(writer.size(), 0u);
  writer.addBytes("kept", "k");
  ASSERT_TRUE(writer.close().ok());
}

TEST(ZipWriter, AFileThatFailsWhileClosingLeavesTheEntriesBeforeIt) {
  const TempDir dir;
  const auto first = dir.write("first", text(100));
  const auto vanishing = dir.write("vanishing", text(200));
  const auto last = dir.write("last", text(300));
  const auto archivePath = dir.path() / "out.zip";

  ZipWriter writer = ZipWriter::create(archivePath);
  writer.addBytes(".meta", "{}");
  writer.addFile("first", first);
  writer.addFile("vanishing", vanishing);
  writer.addFile("last", last);
  std::filesystem::remove(vanishing);
  const ZipCloseResult result = writer.close();

  ASSERT_FALSE(result.ok());
  EXPECT_THAT(result.message(), HasSubstr(vanishing.string()));
  EXPECT_THAT(result.message(), HasSubstr("No such file or directory"));
  const auto entries = readArchive(archivePath);
  ASSERT_THAT(entryNames(entries), ElementsAre(".meta", "first"));
  EXPECT_EQ(entries[1].content, text(100));
}

// Many small files, more than the writer assembles in memory: each is read by the thread that
// deflates it, whole as it was when it was added, also when it grew past a chunk since. One that
// is gone fails there and leaves the entries before it.
TEST(ZipWriter, ManySmallFilesReadBackAndAFailingOneLeavesThoseBeforeIt) {
  constexpr std::size_t kChunk = DeflateOptions::kMinChunkSize * 2;
  constexpr std::size_t kFiles = 60;
  const TempDir dir;
  std::vector<std::filesystem::path> files;
  std::vector<std::string> contents;
  for (std::size_t i = 0; i < kFiles; ++i) {
    contents.push_back(text(20 + i * 3) + (i % 7 == 0 ? randomBytes(500 + i) : ""));
    files.push_back(dir.write(fmt::format("staged/{:02}", i), contents.back()));
  }
  const auto write = [&](const std::string& name) {
    ZipWriter writer = ZipWriter::create(dir.path() / name, {.threads = 4, .chunkSize = kChunk});
    for (std::size_t i = 0; i < kFiles; ++i) {
      writer.addFile(fmt::format("{:02}", i), files[i]);
    }
    return writer;
  };

  ZipWriter whole = write("whole.zip");
  dir.write("staged/17", contents[17] + text(kChunk / 10));
  ASSERT_TRUE(whole.close().ok());
  const auto entries = readArchive(dir.path() / "whole.zip");
  ASSERT_EQ(entries.size(), kFiles);
  for (std::size_t i = 0; i < kFiles; ++i) {
    EXPECT_EQ(entries[i].name, fmt::format("{:02}", i));
    EXPECT_TRUE(entries[i].content == contents[i]) << i;
  }
  ::ostrevane::testing::expectDefaultDeflate(dir.path() / "whole.zip");
  ::ostrevane::testing::expectExternalReadersAccept(dir.path() / "whole.zip", entryNames(entries));

  contents[17] += text(kChunk / 10);  // as the next writer finds it
  ZipWriter writer = write("failing.zip");
  std::filesystem::remove(files[41]);
  const ZipCloseResult result = writer.close();
  ASSERT_FALSE(result.ok());
  EXPECT_THAT(result.message(), HasSubstr(files[41].string()));
  EXPECT_THAT(result.message(), HasSubstr("No such file or directory"));
  const auto kept = readArchive(dir.path() / "failing.zip");
  ASSERT_EQ(kept.size(), 41u);
  for (std::size_t i = 0; i < kept.size(); ++i) {
    EXPECT_TRUE(kept[i].content == contents[i]) << i;
  }
}

TEST(ZipWriter, AnArchiveThatCannotBeWrittenReportsLibzipsMessage) {
  const TempDir dir;
  const auto gone = dir.path() / "gone";
  std::filesystem::create_directory(gone);
  ZipWriter writer = ZipWriter::create(gone / "out.zip");
  writer.addBytes("a", "a");
  // libzip writes a temporary file beside the archive, which a removed directory refuses.
  std::filesystem::remove_all(gone);
  const ZipCloseResult result = writer.close();
  ASSERT_FALSE(result.ok());
  EXPECT_THAT(result.message(), HasSubstr("No such file or directory"));
}

TEST(ZipWriter, RejectsARepeatedNameAndUseAfterClose) {
  const TempDir dir;
  ZipWriter writer = ZipWriter::create(dir.path() / "out.zip");
  writer.addBytes("same", "1");
  EXPECT_THROW(writer.addBytes("same", "2"), std::runtime_error);
  ASSERT_TRUE(writer.close().ok());
  EXPECT_THROW(writer.addBytes("other", "3"), std::logic_error);
  EXPECT_THROW((void)writer.close(), std::logic_error);
}

TEST(ZipWriter, AWriterDroppedWithoutCloseWritesNothing) {
  const TempDir dir;
  const auto archivePath = dir.path() / "out.zip";
  {
    ZipWriter writer = ZipWriter::create(archivePath);
    writer.addBytes("a", "a");
    ZipWriter moved = std::move(writer);
    moved.addBytes("b", "b");
  }
  EXPECT_EQ(::ostrevane::testing::readFile(archivePath), "");
}

}  // namespace
}  // namespace ostrevane::data

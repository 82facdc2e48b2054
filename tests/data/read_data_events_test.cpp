#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/data_event.hpp"
#include "support/fifo_reader.hpp"
#include "support/temp_dir.hpp"
#include "util/json_exception.hpp"

namespace ostrevane::data {
namespace {

using testing::fixture;
using testing::TempDir;

// The smallest accepted event: status, attributes and attachments may be left out, but id and
// timestamp may not.
const char* const kNote =
    R"({"type":"note","id":"11111111-1111-4111-8111-111111111111","timestamp":1})";
const char* const kLink =
    R"({"type":"link","id":"33333333-3333-4333-8333-333333333333","timestamp":3})";

// The same three events with LF, CR and CR LF line ends (CR alone also ends the last line
// without a terminator).
class LineEndFixtures : public ::testing::TestWithParam<const char*> {};

TEST_P(LineEndFixtures, ReadTheSameEvents) {
  std::vector<DataEvent> events = readDataEvents(fixture(std::string("data/") + GetParam()));
  // Must stop the test on a wrong count, since the indexing below would run past the end.
  ASSERT_EQ(events.size(), 3U);
  EXPECT_EQ(events[0].type(), DataEventType::note());
  EXPECT_EQ(*events[0].attributes().find("note.content"), "First");
  EXPECT_EQ(events[1].status(), DataEventStatus::failed);
  EXPECT_EQ(*events[1].attributes().find("alert.text"), "Caf\u00e9 \u00e9");
  EXPECT_EQ(events[2].id(), DataEventId::parse("33333333-3333-4333-8333-333333333333"));
  // Comparing with the LF file covers the fields not checked one by one; for the LF parameter
  // itself it only shows that reading is repeatable.
  EXPECT_EQ(events, readDataEvents(fixture("data/events-lf.ndjson")));
}

INSTANTIATE_TEST_SUITE_P(Files, LineEndFixtures,
                         ::testing::Values("events-lf.ndjson", "events-cr.ndjson",
                                           "events-crlf.ndjson"));

TEST(ReadDataEventsTest, EmptyFilesAndLastLines) {
  TempDir dir;
  // Zero bytes mean zero lines. A file holding just a line break is different: it has one blank
  // line and fails.
  EXPECT_TRUE(readDataEvents(dir.write("empty.ndjson", "")).empty());
  // The last line counts even without a line end after it.
  EXPECT_EQ(readDataEvents(dir.write("open.ndjson", std::string(kNote) + "\n" + kLink)).size(), 2U);
  // Three kinds of line end in one file. CR LF must count as a single end, since a blank line
  // between the two characters would fail the read.
  EXPECT_EQ(readDataEvents(dir.write("mixed.ndjson",
                                     std::string(kNote) + "\r\n" + kLink + "\r" + kNote + "\n"))
                .size(),
            3U);
  // Malformed UTF-8 inside a string becomes U+FFFD instead of failing the read.
  auto events = readDataEvents(dir.write(
      "bytes.ndjson", std::string(R"({"type":"note","id":"11111111-1111-4111-8111-111111111111",)"
                                  R"("timestamp":1,"attributes":{"a":"x)") +
                          "\xff" + R"("}})"));
  ASSERT_EQ(events.size(), 1U);
  // The byte 0xFF cannot occur in UTF-8, and this single bad byte becomes a single replacement
  // character.
  EXPECT_EQ(*events[0].attributes().find("a"), "x\uFFFD");
}

// The file is read in blocks of 64 KiB: a line end that a block boundary splits, or that ends a
// block, is one line end all the same.
TEST(ReadDataEventsTest, LineEndsAtABlockBoundary) {
  TempDir dir;
  constexpr std::size_t kBlock = std::size_t{64} << 10;
  // A note exactly `size` bytes long.
  const std::string head =
      R"({"type":"note","id":"11111111-1111-4111-8111-111111111111","timestamp":1,)"
      R"("attributes":{"note.content":")";
  const std::string tail = R"("}})";
  const auto noteOf = [&](std::size_t size) {
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
  };
  for (const std::string end : {"\r\n", "\r", "\n"}) {
    for (const std::size_t before : {kBlock - 1, kBlock - 2, kBlock}) {
      SCOPED_TRACE(std::to_string(end.size()) + " bytes of line end after " +
                   std::to_string(before));
      const std::vector<DataEvent> events =
          readDataEvents(dir.write("block.ndjson", noteOf(before) + end + kLink + end));
      ASSERT_EQ(events.size(), 2U);
      EXPECT_EQ(*events[0].attributes().find("note.content"),
                std::string(before - head.size() - tail.size(), 'x'));
      EXPECT_EQ(events[1].type(), DataEventType::link());
    }
  }
}

TEST(ReadDataEventsTest, FirstBadLineFailsTheWholeFile) {
  struct Case {
    const char* what;
    std::string content;
    std::string message;
  };
  const Case cases[] = {
      {"trailing text", std::string(kNote) + " {}\n", "JSON document was not fully consumed."},
      {"missing member", std::string(kNote) + "\n{\"type\":\"note\"}\n",
       "The following properties were null: id, timestamp (at path $)"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    try {
      (void)readDataEvents(dir.write("bad.ndjson", c.content));
      ADD_FAILURE() << c.what;
    } catch (const util::JsonException& error) {
      EXPECT_EQ(error.what(), c.message) << c.what;
    }
  }
  // Kept as designed: a blank line and a byte-order mark are not skipped.
  for (const std::string& content :
       {std::string(kNote) + "\n\n" + kLink + "\n", std::string(kNote) + "\r\n\r\n" + kLink,
        "\xEF\xBB\xBF" + std::string(kNote) + "\n", std::string(" \n")}) {
    // Each of these lines is treated as a JSON document of its own, so an empty or blank one is an
    // error and not a separator.
    EXPECT_THROW((void)readDataEvents(dir.write("blank.ndjson", content)), util::JsonException)
        << content;
  }
  try {
    (void)readDataEvents(dir.write("null.ndjson", std::string(kNote) + "\nnull\n"));
    ADD_FAILURE() << "null line accepted";
  } catch (const util::JsonNullValueException& error) {
    // A bare null is valid JSON but no event, and it has its own exception type with an empty
    // message, so callers must go by the type. That type is also a JsonException, as the "null"
    // case of the next test relies on.
    EXPECT_STREQ(error.what(), "");
  }
}

TEST(ReadDataEventsTest, NamesTheLineThatFailed) {
  TempDir dir;
  struct Case {
    std::string content;
    std::size_t line;
  };
  for (const Case& c : std::vector<Case>{{std::string(kNote) + "\r\n\r\n" + kLink, 2},
                                         {std::string(kNote) + "\r" + kLink + "\rnull", 3},
                                         {"\n", 1}}) {
    // 99 matches no expected number, so the check fails if the reader leaves the variable
    // untouched.
    std::size_t failed = 99;
    EXPECT_THROW((void)readDataEvents(dir.write("bad.ndjson", c.content), &failed),
                 util::JsonException);
    EXPECT_EQ(failed, c.line) << c.content;
  }
  std::size_t failed = 99;
  EXPECT_EQ(readDataEvents(dir.write("good.ndjson", std::string(kNote) + "\n"), &failed).size(),
            1U);
  // Success also writes to the variable, so a stale number from an earlier call does not survive.
  EXPECT_EQ(failed, 0U);
  // An unreadable file is no line's fault.
  failed = 99;
  EXPECT_THROW((void)readDataEvents(dir.path() / "absent.ndjson", &failed), std::runtime_error);
  EXPECT_EQ(failed, 0U);
}

// A file that cannot be opened, and what is no regular file (a directory, a FIFO that has no
// writer, which is not waited on): the message names the path, its control characters escaped,
// and the reason.
TEST(ReadDataEventsTest, UnreadableFileNamesIt) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "folder.ndjson");
  ASSERT_EQ(::mkfifo((dir.path() / "pipe\x1b[2J.ndjson").c_str(), 0600), 0);
  struct Case {
    std::string name;
    std::string message;
  };
  const std::string prefix = "Cannot read event file " + dir.path().string() + "/";
  for (const Case& c : std::vector<Case>{
           {"absent.ndjson", prefix + "absent.ndjson: No such file or directory"},
           {"folder.ndjson", prefix + "folder.ndjson: Is a directory"},
           {"pipe\x1b[2J.ndjson", prefix + "pipe%1B[2J.ndjson: Not a regular file"}}) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path path = dir.path() / c.name;
    try {
      testing::callWithoutAWriter(path, [&] { (void)readDataEvents(path); });
      ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

// A file that reports no size is read no further than the bound for such a file: one that goes
// on past it fails naming the file and the bound, before its last line (cut short) is decoded;
// one that ends within it is read, here to its first line that is no event. A file with a size
// is read to that size, whatever the bound.
TEST(ReadDataEventsTest, AFileThatReportsNoSizeIsReadNoFurtherThanTheBound) {
  std::size_t failed = 99;
  try {
    (void)readDataEvents("/proc/self/status", &failed, 10);
    ADD_FAILURE() << "read past the bound";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()),
              "Cannot read event file /proc/self/status: more than 10 bytes (limit for a file "
              "that reports no size)");
  }
  EXPECT_EQ(failed, 0U);

  EXPECT_THROW((void)readDataEvents("/proc/self/status", &failed, 1 << 20), std::exception);
  EXPECT_EQ(failed, 1U);

  TempDir dir;
  const std::filesystem::path file =
      dir.write("ostrevane-x-events.ndjson", std::string(kNote) + "\n" + kLink + "\n");
  EXPECT_EQ(readDataEvents(file, &failed, 10).size(), 2U);
  EXPECT_EQ(failed, 0U);
}

}  // namespace
}  // namespace ostrevane::data

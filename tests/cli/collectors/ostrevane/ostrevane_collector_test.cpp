// Event files: lines to events, tagging, order, the timing event, and the bad lines that fail a
// whole file.

#include "cli/collectors/ostrevane/ostrevane_collector.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>

#include "adapter/production_randoms.hpp"
#include "data/data_event_type.hpp"
#include "support/bounded_call.hpp"
#include "support/fifo_reader.hpp"
#include "support/temp_dir.hpp"

namespace ostrevane::cli::collectors {
namespace {

namespace fs = std::filesystem;
using Entries = std::vector<std::pair<std::string, std::string>>;

// Each reading is 1000 microseconds, one millisecond, after the one before, and the first returned
// value is already one step past the start value. Two readings in a row therefore give millisecond
// times exactly 1 apart, which lets the timing event be checked with exact numbers.
class TickingClock final : public io::Clock {
 public:
  std::int64_t nowMicros() override { return m_micros += 1000; }

 private:
  std::int64_t m_micros = 1'700'000'000'000'000;
};

// Keeps the order in which the event iterates its attributes, so comparing two of these lists
// checks positions as well as keys and values.
Entries attributesOf(const data::DataEvent& event) {
  Entries entries;
  for (const auto& entry : event.attributes()) {
    entries.emplace_back(entry.key, entry.value);
  }
  return entries;
}

// Holds no collector attributes, so the tags have to be appended after "note.title". The constant
// has no line end; each test adds the one it wants to try.
const std::string kNote =
    R"({"type":"note","id":"11111111-1111-4111-8111-111111111111","timestamp":1,)"
    R"("status":"failed","attributes":{"note.title":"n"}})";
// Already holds a "collector.id", placed before another attribute, so that replacing it in place
// can be told from removing it and appending a new one.
const std::string kTagged =
    R"({"type":"link","id":"22222222-2222-4222-8222-222222222222","timestamp":2,)"
    R"("attachments":[{"name":"a.txt","path":"/x/a.txt","contentType":"text/plain"}],)"
    R"("attributes":{"collector.id":"mine","link.url":"https://example.test"}})";
const std::string kStage =
    R"({"type":"build-stage","id":"33333333-3333-4333-8333-333333333333","timestamp":3})";

class OstrevaneCollectorTest : public ::testing::Test {
 protected:
  fs::path root() const { return m_dir.path() / "work"; }
  void write(const std::string& relative, const std::string& content) const {
    m_dir.write(fs::path("work") / relative, content);
  }
  void collect(const std::vector<std::string>& include = {"**/ostrevane-*-events.ndjson"},
               const std::vector<std::string>& exclude = {}) {
    fs::create_directories(root());
    collectAndParseOstrevaneEvents(clock, randoms, root(), include, exclude,
                                   [this](const data::DataEvent& event) {
                                     if (onEvent) {
                                       onEvent(event);
                                     }
                                     events.push_back(event);
                                   });
  }

  TickingClock clock;
  adapter::ProductionRandoms randoms;
  std::vector<data::DataEvent> events;
  // Called with each event the sink takes, before it is kept.
  std::function<void(const data::DataEvent&)> onEvent;

 private:
  ostrevane::testing::TempDir m_dir;
};

TEST_F(OstrevaneCollectorTest, TakesTheEventsAsWrittenAndTagsThemFileByFile) {
  // Written before the files in "a" but expected after them, so an order that merely followed the
  // writing would fail.
  write("b/ostrevane-x-events.ndjson", kStage);  // the last line without its end
  write("a/ostrevane-x-events.ndjson", kNote + "\r\n" + kTagged + "\r\n");
  // A file without any bytes holds no lines: it adds no event and is no error, unlike a file that
  // holds a single line feed.
  write("a/ostrevane-empty-events.ndjson", "");
  // This text is not JSON, so if the pattern took the file in, collect() would throw.
  write("a/other.ndjson", "not an event file\n");
  collect();

  // Two events from "a", one from "b" and the timing event. The assertion stops the test here,
  // before the indexes below could run past the end.
  ASSERT_EQ(events.size(), 4U);
  EXPECT_EQ(events[0].id().toString(), "11111111-1111-4111-8111-111111111111");
  EXPECT_EQ(events[0].timestamp(), 1);
  EXPECT_EQ(events[0].status(), data::DataEventStatus::failed);
  EXPECT_EQ(attributesOf(events[0]),
            (Entries{{"note.title", "n"},
                     {"collector.id", "ostrevane"},
                     {"collector.source", "a/ostrevane-x-events.ndjson"}}));
  // A value the event held is replaced where it stood; attachments stay as written.
  EXPECT_EQ(attributesOf(events[1]),
            (Entries{{"collector.id", "ostrevane"},
                     {"link.url", "https://example.test"},
                     {"collector.source", "a/ostrevane-x-events.ndjson"}}));
  ASSERT_TRUE(events[1].attachments().has_value());
  EXPECT_EQ(events[1].attachments()->at(0).path, "/x/a.txt");
  EXPECT_EQ(events[2].type(), data::DataEventType::buildStage());
  EXPECT_EQ(*events[2].attributes().find("collector.source"), "b/ostrevane-x-events.ndjson");

  // The timing event comes after the events of all files.
  const data::DataEvent& timing = events[3];
  EXPECT_EQ(timing.type(), data::DataEventType::ostrevane());
  // The event's own timestamp is the completion time. The start is one clock step, 1 ms, earlier,
  // which holds as long as the collector reads the clock once at each end and not in between.
  const std::string completed = std::to_string(timing.timestamp());
  EXPECT_EQ(attributesOf(timing),
            (Entries{{"ostrevane.category", "collect"},
                     {"ostrevane.startedAt", std::to_string(timing.timestamp() - 1)},
                     {"ostrevane.completedAt", completed}}));
}

TEST_F(OstrevaneCollectorTest, WithoutEventFilesOnlyTheTimingEventComes) {
  write("ostrevane-x-events.ndjson", kNote);
  for (const std::vector<std::string>& include :
       {std::vector<std::string>{}, std::vector<std::string>{"**/nothing"}}) {
    // Without this the second round would still hold the first round's timing event and count 2.
    events.clear();
    collect(include);
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(*events[0].attributes().find("ostrevane.category"), "collect");
  }
  events.clear();
  // The include pattern alone would take the file; a match in the exclude list wins over it.
  collect({"**/*.ndjson"}, {"**/ostrevane-*"});
  EXPECT_EQ(events.size(), 1U);
}

TEST_F(OstrevaneCollectorTest, InvalidUtf8InAStringBecomesTheReplacementCharacter) {
  // FF cannot occur in UTF-8, and C3 opens a two-byte sequence that "z" does not continue. Each of
  // the two becomes its own U+FFFD and "z" is kept. The second literal is an ordinary one because
  // a raw string would not turn \xFF into a byte.
  write("ostrevane-x-events.ndjson",
        R"({"type":"note","id":"11111111-1111-4111-8111-111111111111","timestamp":1,)"
        "\"attributes\":{\"note.title\":\"a\xFF\xC3z\"}}\n");
  collect();
  ASSERT_EQ(events.size(), 2U);
  EXPECT_EQ(*events[0].attributes().find("note.title"), "a\uFFFD\uFFFDz");
}

TEST_F(OstrevaneCollectorTest, ABadLineFailsItsFileNamingFileAndLine) {
  struct Case {
    std::string what;
    std::string content;
    std::string message;
  };
  const std::vector<Case> cases{
      {"blank line", kNote + "\n\n" + kTagged + "\n", "at line 2: "},
      {"blank line with CR LF", kNote + "\r\n \r\n" + kTagged, "at line 2: "},
      {"a single line feed", "\n", "at line 1: "},
      {"byte-order mark", "\xEF\xBB\xBF" + kNote + "\n",
       "at line 1: Malformed JSON (a byte-order mark is not allowed at byte 0) at path $"},
      {"text after the object", kNote + " {}\n",
       "at line 1: JSON document was not fully consumed."},
      {"missing members", kNote + "\n{\"type\":\"note\"}",
       "at line 2: The following properties were null: id, timestamp (at path $)"},
      {"null", kNote + "\nnull\n", "at line 2: no event (null)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    events.clear();
    write("a/ostrevane-1-events.ndjson", kStage + "\n");
    write("b/ostrevane-2-events.ndjson", c.content);
    write("c/ostrevane-3-events.ndjson", kStage + "\n");
    try {
      collect();
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what())
                    .rfind("Invalid event in b/ostrevane-2-events.ndjson " + c.message, 0),
                0U)
          << error.what();
    }
    // The earlier file's event only: none of the bad file, no later file, no timing event.
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].type(), data::DataEventType::buildStage());
  }
}

TEST_F(OstrevaneCollectorTest, AFailureNamesTheFileWithItsControlCharactersEscaped) {
  write("b\x1b]0;x\x07/ostrevane-2-events.ndjson", kNote + " {}\n");
  try {
    collect();
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what())
                  .rfind("Invalid event in b%1B]0;x%07/ostrevane-2-events.ndjson at line 1: ", 0),
              0U)
        << error.what();
  }
}

// A file found by the search and replaced by a FIFO or a folder before it is read (here once the
// file before it has given its events) fails as a file that cannot be opened, without waiting
// for a writer, naming the file with its control characters escaped and the reason.
TEST_F(OstrevaneCollectorTest, AFileReplacedByNoRegularFileFailsWithoutWaiting) {
  struct Case {
    std::string replacement;
    std::string reason;
  };
  for (const Case& c :
       std::vector<Case>{{"FIFO", "Not a regular file"}, {"folder", "Is a directory"}}) {
    SCOPED_TRACE(c.replacement);
    events.clear();
    write("a/ostrevane-1-events.ndjson", kNote + "\n");
    write("b\x07/ostrevane-2-events.ndjson", kStage + "\n");
    const fs::path second = root() / "b\x07" / "ostrevane-2-events.ndjson";
    onEvent = [&](const data::DataEvent&) {
      ostrevane::testing::replaceFoundFile(second, c.replacement);
    };
    try {
      ostrevane::testing::callWithoutAWriter(second, [&] { collect(); });
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), "Cannot read event file " + root().string() +
                                               "/b%07/ostrevane-2-events.ndjson: " + c.reason);
    }
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].type(), data::DataEventType::note());
    fs::remove_all(root());
  }
}

// A file found by the search and replaced by a link to a file that reports no size and goes on
// for ever in effect (the page map of the process) before it is read: it is read no further
// than the bound for such a file, and fails naming the file and the bound, within seconds and a
// bounded amount of memory.
TEST_F(OstrevaneCollectorTest, AFileReplacedByALinkToAnEndlessFileFailsAtTheBound) {
  write("a/ostrevane-1-events.ndjson", kNote + "\n");
  write("b/ostrevane-2-events.ndjson", kStage + "\n");
  const fs::path second = root() / "b" / "ostrevane-2-events.ndjson";
  onEvent = [&](const data::DataEvent&) {
    ostrevane::testing::replaceFoundFile(second, "/proc/self/pagemap");
  };
  ostrevane::testing::callWithinBounds(
      [&] {
        try {
          collect();
          ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
          EXPECT_EQ(std::string(error.what()),
                    "Cannot read event file " + second.string() +
                        ": more than 67108864 bytes (limit for a file that reports no size)");
        }
      },
      std::chrono::seconds(20), std::size_t{1} << 30);
  ASSERT_EQ(events.size(), 1U);
  EXPECT_EQ(events[0].type(), data::DataEventType::note());
}

}  // namespace
}  // namespace ostrevane::cli::collectors

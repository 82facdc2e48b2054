// `collect` with its collectors run as a CI step: event files and plain files found in the
// working directory, what reaches the bundle, in which order, and what a verbose run prints.

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "cli/commands/collect_fixture.hpp"
#include "data/bundle/bundle_metadata.hpp"
#include "util/json_codec.hpp"

namespace ostrevane::cli::testing {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// One line of an event file without its line end, so that each test can choose the ending. It has
// a relation but no collector id, so tagging has to append one.
const std::string kNote =
    R"({"type":"note","id":"11111111-1111-4111-8111-111111111111","timestamp":1,"attributes":)"
    R"({"note.title":"Coverage","note.content":"81%","event.relatedTo":"CartTest"}})";
// The collector id stands first and has a foreign value, which lets a test check that it is
// replaced in place and not appended.
const std::string kMetric =
    R"({"type":"metric","id":"22222222-2222-4222-8222-222222222222","timestamp":2,"attributes":)"
    R"({"collector.id":"mine","metric.name":"size","metric.value":"12.5"}})";
// The status stands beside the attributes, not among them. There is no relation, and none may be
// added to a build stage.
const std::string kStage =
    R"({"type":"build-stage","id":"33333333-3333-4333-8333-333333333333","timestamp":3,)"
    R"("status":"failed","attributes":{"buildStage.name":"compile","buildStage.startedAt":"1",)"
    R"("buildStage.category":"step"}})";

// Falls back to an empty string, so an event without a category fails the comparison instead of
// causing a null dereference.
std::string categoryOf(const data::DataEvent& event) {
  const std::string* category = event.attributes().find("ostrevane.category");
  return category != nullptr ? *category : "";
}

// The run's output with every verbose time prefix ("2026-12-26T14:48:13.510248Z:  ") written
// as "T: ", so that a transcript can be compared whole.
std::string withoutTimes(const std::string& text) {
  // A 'd' stands for any ASCII digit, and other characters must match as they are. The colon and
  // the two spaces after the "Z" belong to the shape, so 30 characters shrink to the three of "T:
  // ".
  constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd.ddddddZ:  ";
  std::string result;
  for (std::size_t at = 0; at < text.size();) {
    // The length is checked first, so that text[at + i] below stays inside the text.
    bool matches = at + kShape.size() <= text.size();
    // Stops at the first character that differs, because "matches" is part of the loop condition.
    for (std::size_t i = 0; matches && i < kShape.size(); ++i) {
      const char c = text[at + i];
      matches = kShape[i] == 'd' ? (c >= '0' && c <= '9') : c == kShape[i];
    }
    if (matches) {
      result += "T: ";
      // Skips the whole prefix, while the other branch moves on by one character. Either way "at"
      // grows, so the loop ends.
      at += kShape.size();
    } else {
      result += text[at++];
    }
  }
  return result;
}

class CollectCollectorsTest : public CommandRunFixture {
 protected:
  void put(const std::string& relative, const std::string& content) const {
    const std::filesystem::path file = work() / relative;
    // An output stream does not create directories, so the parents have to exist first.
    std::filesystem::create_directories(file.parent_path());
    // Binary mode writes "\r\n" and image bytes as given. An existing file is truncated, which
    // lets a test write the same path again for its next case.
    std::ofstream(file, std::ios::binary) << content;
  }

  // The one upload of the run.
  Upload onlyUpload() {
    std::vector<Upload> sent = uploads();
    // EXPECT and not ASSERT, because GoogleTest's fatal assertions return without a value and so
    // cannot be used in a function that returns one. An empty Upload stands in when nothing was
    // sent.
    EXPECT_EQ(sent.size(), 1U);
    return sent.empty() ? Upload{} : sent.front();
  }
};

// Three files are read in path order: one with LF ends, one with CR LF and an empty one, which
// adds no event and is no error.
TEST_F(CollectCollectorsTest, EventFilesWithEitherLineEndAreUploadedTaggedAndRelated) {
  put("build/ostrevane-a-events.ndjson", kNote + "\n" + kMetric + "\n");
  put("ci/ostrevane-b-events.ndjson", kStage + "\r\n");
  put("ci/ostrevane-c-events.ndjson", "");
  // Only the event files: the JUnit collector would add its timing event in front.
  ProcessResult result = run({"collect", "--enabled", "events"}, gitHubRun());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const Upload upload = onlyUpload();
  expectBundle(upload, gitHubAttributes());
  // Note, metric and build stage from the files, then the collector's timing event.
  ASSERT_EQ(upload.events.size(), 4U);

  const data::DataEvent& note = upload.events[0];
  EXPECT_EQ(note.id().toString(), "11111111-1111-4111-8111-111111111111");
  EXPECT_EQ(note.timestamp(), 1);
  Entries attributes;
  for (const auto& entry : note.attributes()) {
    attributes.emplace_back(entry.key, entry.value);
  }
  // The order shows the stages an event passes: its own attributes, then the collector's id and
  // source, then the defaults of the CI run. The relation is rewritten where it stood, with module
  // "build" and job "unit-tests" in front of "CartTest".
  EXPECT_EQ(attributes,
            (Entries{{"note.title", "Coverage"},
                     {"note.content", "81%"},
                     {"event.relatedTo", "build: unit-tests: CartTest"},
                     {"collector.id", "ostrevane"},
                     {"collector.source", "build/ostrevane-a-events.ndjson"},
                     {"git.baseApiUrl", "https://api.github.com"},
                     {"git.basePublicUrl", "https://github.com"},
                     {"git.baseAvatarUrl", "https://avatars.githubusercontent.com/"},
                     {"source.type", "GitHubAction"},
                     {"source.url", "https://github.com/acme/widgets/actions/runs/4711"}}));
  // The collector id the file held is replaced where it stood.
  EXPECT_EQ(upload.events[1].attributes().begin()->key, "collector.id");
  EXPECT_EQ(upload.events[1].attributes().begin()->value, "ostrevane");
  // A build stage keeps its status and gets no "event.relatedTo".
  const data::DataEvent& stage = upload.events[2];
  EXPECT_EQ(stage.status(), data::DataEventStatus::failed);
  EXPECT_EQ(*stage.attributes().find("collector.source"), "ci/ostrevane-b-events.ndjson");
  EXPECT_FALSE(stage.attributes().contains("event.relatedTo"));
  EXPECT_EQ(categoryOf(upload.events[3]), "collect");
  // The timing event has no relation of its own, so it gets just the module and the job.
  EXPECT_EQ(*upload.events[3].attributes().find("event.relatedTo"), "build: unit-tests");
}

TEST_F(CollectCollectorsTest, InvalidUtf8InAStringArrivesAsTheReplacementCharacter) {
  // The second part is an ordinary literal because a raw string would keep \xC3 as four characters
  // instead of one byte. That byte opens a two-byte sequence, but the closing quote follows it;
  // decoding must replace the byte alone and leave the quote to end the string.
  put("ostrevane-x-events.ndjson",
      R"({"type":"note","id":"11111111-1111-4111-8111-111111111111","timestamp":1,)"
      "\"attributes\":{\"note.title\":\"caf\xC3\",\"note.content\":\"\xFF\"}}\n");
  ProcessResult result = run({"collect", "--enabled", "events"}, gitHubRun());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const Upload upload = onlyUpload();
  ASSERT_EQ(upload.events.size(), 2U);
  EXPECT_EQ(*upload.events[0].attributes().find("note.title"), "caf\uFFFD");
  EXPECT_EQ(*upload.events[0].attributes().find("note.content"), "\uFFFD");
}

TEST_F(CollectCollectorsTest, ABadLineEndsTheRunNamingFileAndLineAndUploadsNothing) {
  struct Case {
    std::string what;
    std::string content;
    std::string message;
  };
  for (const Case& c :
       std::vector<Case>{{"blank line", kNote + "\n\n" + kMetric + "\n",
                          "Invalid event in ci/ostrevane-x-events.ndjson at line 2: "},
                         {"blank line with CR LF", kNote + "\r\n\r\n",
                          "Invalid event in ci/ostrevane-x-events.ndjson at line 2: "},
                         {"text after the event", kNote + "\n" + kMetric + " x\n",
                          "Invalid event in ci/ostrevane-x-events.ndjson at line 2: "},
                         {"byte-order mark", "\xEF\xBB\xBF" + kNote + "\n",
                          "Invalid event in ci/ostrevane-x-events.ndjson at line 1: Malformed "
                          "JSON (a byte-order mark is not allowed at byte 0) at path $\n"}}) {
    SCOPED_TRACE(c.what);
    put("ci/ostrevane-x-events.ndjson", c.content);
    ProcessResult result = run({"collect"}, gitHubRun());
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "Ostrevane CLI v.0.0.15 - GitHub Action\n");
    EXPECT_EQ(result.err.rfind(c.message, 0), 0U) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(buildCopies().empty());
}

// Each unreadable report gets one line naming what is wrong with it; the run goes on.
TEST_F(CollectCollectorsTest, AnUnreadableJUnitReportIsNamedWithWhatIsWrongWithIt) {
  put("reports/TEST-cut.xml", "<testsuites>\n<testsuite name='A'>\n<testcase name='a'/>\n");
  put("reports/TEST-text.xml", "no XML at all\n");
  put("reports/TEST-good.xml", "<testsuite name='S'><testcase name='t'/></testsuite>");
  server.enqueue({});
  ProcessResult result = run({"collect", "--enabled", "junit"}, gitHubRun());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err,
            "Could not read JUnit report ./reports/TEST-cut.xml: line 3: Premature end of data in "
            "tag testsuite line 2\n"
            "Could not read JUnit report ./reports/TEST-text.xml: line 1: Start tag expected, '<' "
            "not found\n");
  EXPECT_EQ(onlyUpload().events.size(), 4U);  // the good report's case, class and suite; timing
}

TEST_F(CollectCollectorsTest, PlainFilesByGlobsGoIntoTheBundleWithTheirContentTypes) {
  // Each exclude pattern hits something that an include pattern admits: "debug.log" by its name
  // and "reports/tmp" as a folder, which takes the file inside along.
  put("ostrevane.json",
      R"({"collect":{"files":{"include":["**/logs/*.log","**/reports/**","**/README"],)"
      R"("exclude":["**/debug.log","**/reports/tmp"]}}})");
  put("logs/app.log", "started\n");
  put("logs/debug.log", "excluded by name");
  put("reports/summary.json", "{}");
  // The six bytes include one that is not valid UTF-8 on its own and a CR LF, so a conversion of
  // text or line ends on the way into the bundle would show up.
  put("reports/chart.png", std::string("\x89PNG\r\n", 6));
  put("reports/tmp/scratch.txt", "excluded with its folder");
  put("README", "read me");
  ProcessResult result = run({"collect", "--enabled", "files"}, gitLabRun());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const Upload upload = onlyUpload();
  expectBundle(upload, gitLabAttributes());

  struct Expected {
    std::string path;
    std::string contentType;
    std::string content;
  };
  // Sorted by path in byte order, where upper case comes before lower case, so "README" leads. It
  // has no extension and falls back to "application/octet-stream".
  const std::vector<Expected> expected{
      {"README", "application/octet-stream", "read me"},
      {"logs/app.log", "text/plain", "started\n"},
      {"reports/chart.png", "image/png", std::string("\x89PNG\r\n", 6)},
      {"reports/summary.json", "application/json", "{}"},
  };
  // One event for each file and the timing event at the end.
  ASSERT_EQ(upload.events.size(), expected.size() + 1);
  // The first member of the archive holds the metadata as JSON. It lists the files in the order of
  // their events, which lets the loop use one index for both.
  const auto metadata = util::CoreJson.asA<data::BundleMetadata>(upload.members[0].content);
  ASSERT_EQ(metadata.files.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].path);
    const data::DataEvent& event = upload.events[i];
    const std::string name = std::filesystem::path(expected[i].path).filename().string();
    EXPECT_EQ(*event.attributes().find("file.name"), name);
    EXPECT_EQ(*event.attributes().find("file.path"), expected[i].path);
    EXPECT_EQ(*event.attributes().find("collector.source"), expected[i].path);
    EXPECT_EQ(*event.attributes().find("collector.id"), "files");
    EXPECT_EQ(*event.attributes().find("file.contentType"), expected[i].contentType);
    EXPECT_EQ(*event.attributes().find("event.relatedTo"), "Build Pipeline: lint");
    // The bundle carries the file's bytes under the location its metadata names.
    const data::BundleFile& file = metadata.files[i];
    // The metadata points back to its event by id; that is the link from the file's bytes to its
    // event.
    EXPECT_EQ(file.relatedTo, event.id());
    EXPECT_EQ(file.contentType, expected[i].contentType);
    // Looked up by name, so the test does not depend on where the archive places the file.
    const auto member = std::find_if(
        upload.members.begin(), upload.members.end(),
        [&](const ArchiveEntry& entry) { return entry.name == file.location.toString(); });
    // Fatal, because the next line dereferences the iterator.
    ASSERT_NE(member, upload.members.end());
    EXPECT_EQ(member->content, expected[i].content);
  }
  EXPECT_EQ(categoryOf(upload.events.back()), "collect-files");
}

TEST_F(CollectCollectorsTest, CollectorsRunInTheirOrderEachEndingWithItsTimingEvent) {
  put("ostrevane.json", R"({"collect":{"files":{"include":["**/*.log"]}}})");
  put("a.log", "log");
  // The last line has no line end and still has to give an event.
  put("ostrevane-x-events.ndjson", kStage + "\n" + kMetric);
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> kinds;  // type, and the category of timing events
  };
  // The first case names files before events and expects the events collector first, since the
  // option does not set the order. With "none" no collector runs and no timing event appears, but
  // an upload is still made, with no events in it.
  for (const Case& c :
       std::vector<Case>{{{"collect", "--enabled", "files", "events"},
                          {"build-stage", "metric", "collect", "file", "collect-files"}},
                         {{"collect", "--enabled", "files"}, {"file", "collect-files"}},
                         {{"collect", "--enabled", "none", "files"}, {}}}) {
    SCOPED_TRACE(c.words.back());
    // Each pass makes another upload, so the server needs a further response in its queue.
    server.enqueue({});
    ProcessResult result = run(c.words, gitHubRun());
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    std::vector<Upload> sent = uploads();
    ASSERT_FALSE(sent.empty());
    std::vector<std::string> kinds;
    std::int64_t previousEnd = 0;
    // Uploads of earlier passes are still in the list, so only the last one belongs to this case.
    for (const data::DataEvent& event : sent.back().events) {
      if (event.type() == data::DataEventType::ostrevane()) {
        kinds.push_back(categoryOf(event));
        // Each timing event is stamped with its end; the next collector starts after it.
        const std::int64_t start = std::stoll(*event.attributes().find("ostrevane.startedAt"));
        const std::int64_t end = std::stoll(*event.attributes().find("ostrevane.completedAt"));
        EXPECT_EQ(event.timestamp(), end);
        // Equality is allowed, because two readings of a real clock can fall into the same
        // millisecond.
        EXPECT_LE(previousEnd, start);
        EXPECT_LE(start, end);
        previousEnd = end;
      } else {
        kinds.push_back(event.type().toString());
      }
    }
    EXPECT_EQ(kinds, c.kinds);
  }
}

TEST_F(CollectCollectorsTest, AFileEventFromAnEventFileMayNameAnyPath) {
  // Kept as designed: the build that writes event files is trusted.
  const std::filesystem::path outside = tmp().parent_path() / "outside.txt";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the run reads it.
  std::ofstream(outside) << "from elsewhere";
  put("ostrevane-x-events.ndjson",
      R"({"type":"file","id":"44444444-4444-4444-8444-444444444444","timestamp":4,)"
      R"("attributes":{"file.name":"outside.txt","file.path":")" +
          outside.string() + R"(","file.contentType":"text/plain","file.category":"event"}})");
  ProcessResult result = run({"collect", "--enabled", "events"}, gitHubRun());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const Upload upload = onlyUpload();
  // The file is named by an event and not found by a search, so the metadata must hold the
  // absolute path just as the event gave it.
  const auto metadata = util::CoreJson.asA<data::BundleMetadata>(upload.members[0].content);
  ASSERT_EQ(metadata.files.size(), 1U);
  EXPECT_EQ(metadata.files[0].path, outside.string());
  ASSERT_EQ(upload.members.size(), 3U);
  // The member carries the generated location as its name, not the path, so the lookup goes
  // through the metadata.
  const auto member =
      std::find_if(upload.members.begin(), upload.members.end(),
                   [&](const auto& m) { return m.name == metadata.files[0].location.toString(); });
  ASSERT_NE(member, upload.members.end());
  EXPECT_EQ(member->content, "from elsewhere");
}

// A file event naming a file that reports no size and goes on past the bound for such a file
// (here a link, its name holding control characters, to the page map of the process) uploads its
// first bytes; the cut is said once on standard error, naming the path as the event gave it,
// escaped, and the run succeeds.
TEST_F(CollectCollectorsTest, AFileEventFromAnEventFileCutAtTheBoundIsSaidOnce) {
  std::filesystem::create_symlink("/proc/self/pagemap", work() / "map\x1b[2J\x07");
  put("ostrevane-x-events.ndjson",
      R"({"type":"file","id":"44444444-4444-4444-8444-444444444444","timestamp":4,)"
      R"("attributes":{"file.name":"map","file.path":"map\u001b[2J\u0007",)"
      R"("file.contentType":"application/octet-stream","file.category":"event"}})");
  ProcessResult result = run({"collect", "--enabled", "events"}, gitHubRun());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err,
            "map%1B[2J%07: only the first 67108864 bytes are uploaded (limit for a file that "
            "reports no size)\n");
  const Upload upload = onlyUpload();
  const auto metadata = util::CoreJson.asA<data::BundleMetadata>(upload.members[0].content);
  ASSERT_EQ(metadata.files.size(), 1U);
  const auto member =
      std::find_if(upload.members.begin(), upload.members.end(),
                   [&](const auto& m) { return m.name == metadata.files[0].location.toString(); });
  ASSERT_NE(member, upload.members.end());
  EXPECT_EQ(member->content.size(), std::size_t{64} << 20);
  EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
}

TEST_F(CollectCollectorsTest, AFileEventFromAnEventFileNamingNoRegularFileEndsTheRun) {
  std::filesystem::create_directories(work() / "reports");
  ASSERT_EQ(::mkfifo((work() / "pipe").c_str(), 0600), 0);
  for (const std::string path : {"reports", "pipe"}) {
    SCOPED_TRACE(path);
    put("ostrevane-x-events.ndjson",
        R"({"type":"file","id":"44444444-4444-4444-8444-444444444444","timestamp":4,)"
        R"("attributes":{"file.name":"r","file.path":")" +
            path + R"(","file.contentType":"text/plain","file.category":"event"}})");
    ProcessResult result = run({"collect", "--enabled", "events"}, gitHubRun());
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find("cannot open " + (work() / path).string() + ": "), std::string::npos)
        << result.err;
    EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
  }
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(buildCopies().empty());
}

TEST_F(CollectCollectorsTest, AVerboseRunPrintsTheFileCollectorsAndTheBundlesProgress) {
  put("ostrevane.json", R"({"collect":{"files":{"include":["**/*.log", "**/*.txt"]}}})");
  put("logs/a.log", "log");
  // An attachment that an event file names but nobody wrote is skipped by the bundle.
  const std::string withAttachment =
      R"({"type":"note","id":"55555555-5555-4555-8555-555555555555","timestamp":5,)"
      R"("attachments":[{"name":"out.txt","path":"/nonexistent/out.txt",)"
      R"("contentType":"text/plain"}],"attributes":{"note.title":"t","note.content":"c"}})";
  // The first event names a missing attachment and the second has none, so the transcript holds a
  // single "Collecting attachments" line.
  put("ostrevane-x-events.ndjson", withAttachment + "\n" + kStage + "\n");
  ProcessResult result = run({"--verbose", "collect", "--enabled", "events", "files"}, gitHubRun());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const Upload upload = onlyUpload();
  // The order is note, build stage, timing of the event files, file, timing of the files. That is
  // why index 3 below is the file event.
  ASSERT_EQ(upload.events.size(), 5U);
  const std::string fileEvent = upload.events[3].id().toString();
  const auto metadata = util::CoreJson.asA<data::BundleMetadata>(upload.members[0].content);
  ASSERT_EQ(metadata.files.size(), 1U);

  const std::string out = withoutTimes(result.out);
  // The end of the printed configuration. What stands before it is not compared; the exact check
  // starts right behind it.
  const std::string configuration = "    }\n}\n";
  const std::size_t transcript = out.find(configuration);
  ASSERT_NE(transcript, std::string::npos) << out;
  // Ids, location, server address and archive size differ between runs, so they are taken from the
  // upload itself. The progress line ends in " ... " without a line end, so the first verbose line
  // continues it, and "done" at the end stands alone.
  std::string expected =
      "T: Collecting file events with patterns [**/*.log, **/*.txt]\n"
      "T: Found 1 files for collection\n"
      "T: Collecting file event " +
      fileEvent +
      ": a.log as text/plain from logs/a.log\n"
      "T: Finished collecting file events (took 0ms)\n"
      "Collecting events to " +
      server.baseUrl() +
      " ... T: Collecting bundled events\n"
      "T: Collecting 1 files into bundle\n"
      "T: File event " +
      fileEvent + " added as bundle location " + metadata.files[0].location.toString() +
      ": a.log as text/plain from logs/a.log\n"
      "T: Collecting attachments for event 55555555-5555-4555-8555-555555555555 into bundle: 1\n"
      "T: Ignoring attachment file /nonexistent/out.txt as doesn't exist\n"
      "T: Including default attributes for all events (additional 5)\n"
      "T: Attribute git.baseApiUrl = https://api.github.com\n"
      "T: Attribute git.basePublicUrl = https://github.com\n"
      "T: Attribute git.baseAvatarUrl = https://avatars.githubusercontent.com/\n"
      "T: Attribute source.type = GitHubAction\n"
      "T: Attribute source.url = https://github.com/acme/widgets/actions/runs/4711\n"
      "T: Collecting 5 events into bundle (additional 0) \n";
  // The bundle reports its events in the order in which it stores them, so walking the upload
  // rebuilds these lines.
  for (const data::DataEvent& event : upload.events) {
    expected += "T: Collected event " + event.id().toString() + " of type " +
                event.type().toString() + "\n";
  }
  expected +=
      "T: Creating bundle archive\n"
      "T: Created bundle archive (" +
      std::to_string(upload.request.parts.at(0).content.size()) +
      " bytes)\n"
      "done\n";
  std::string printed = out.substr(transcript + configuration.size());
  // The duration varies with the machine's speed; everything else is exact.
  const std::size_t took = printed.find("(took ");
  // Has to hold before the replacement, which uses this position.
  ASSERT_NE(took, std::string::npos) << printed;
  // Replaces from the bracket up to but not including "ms)": "(took 12ms)" becomes "(took 0ms)",
  // as the expected text has it.
  printed.replace(took, printed.find("ms)", took) - took, "(took 0");
  EXPECT_EQ(printed, expected);
}

// A file whose name holds ESC and BEL: its name and path reach the CI log escaped, in the
// plain-file collector's lines and in the bundle's, and the bundle keeps them as they are.
TEST_F(CollectCollectorsTest, AVerboseRunPrintsFileNamesWithTheirControlCharactersEscaped) {
  put("ostrevane.json", R"({"collect":{"files":{"include":["**/*.log"]}}})");
  put("logs/a\x1b[31mb\x07.log", "log");
  ProcessResult result = run({"--verbose", "collect", "--enabled", "files"}, gitHubRun());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const Upload upload = onlyUpload();
  const auto metadata = util::CoreJson.asA<data::BundleMetadata>(upload.members[0].content);
  ASSERT_EQ(metadata.files.size(), 1U);
  EXPECT_EQ(metadata.files[0].path, "logs/a\x1b[31mb\x07.log");
  const std::string fileEvent = metadata.files[0].relatedTo.toString();

  const std::string out = withoutTimes(result.out);
  EXPECT_NE(out.find("T: Collecting file event " + fileEvent +
                     ": a%1B[31mb%07.log as text/plain from logs/a%1B[31mb%07.log\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("T: File event " + fileEvent + " added as bundle location " +
                     metadata.files[0].location.toString() +
                     ": a%1B[31mb%07.log as text/plain from logs/a%1B[31mb%07.log\n"),
            std::string::npos)
      << out;
  for (const std::string& printed : {result.out, result.err}) {
    EXPECT_EQ(printed.find_first_of("\x1b\x07"), std::string::npos) << printed;
  }
}

// A content type that an event file gives a file event holds ESC and a line break: the bundle's
// verbose line prints it escaped, and the bundle keeps it as it is.
TEST_F(CollectCollectorsTest, AVerboseRunPrintsAnEventFilesContentTypeEscaped) {
  put("logs/a.log", "log");
  put("ostrevane-x-events.ndjson",
      R"({"type":"file","id":"44444444-4444-4444-8444-444444444444","timestamp":4,)"
      R"("attributes":{"file.name":"a.log","file.path":"logs/a.log",)"
      R"("file.contentType":"text/plain\u001b[2J\nX","file.category":"event"}})");
  ProcessResult result = run({"--verbose", "collect", "--enabled", "events"}, gitHubRun());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const Upload upload = onlyUpload();
  const auto metadata = util::CoreJson.asA<data::BundleMetadata>(upload.members[0].content);
  ASSERT_EQ(metadata.files.size(), 1U);
  EXPECT_EQ(metadata.files[0].contentType, "text/plain\x1b[2J\nX");

  const std::string out = withoutTimes(result.out);
  EXPECT_NE(
      out.find("T: File event 44444444-4444-4444-8444-444444444444 added as bundle location " +
               metadata.files[0].location.toString() +
               ": a.log as text/plain%1B[2J%0AX from logs/a.log\n"),
      std::string::npos)
      << out;
  EXPECT_EQ(result.out.find('\x1b'), std::string::npos) << result.out;
  EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << result.err;
}

}  // namespace
}  // namespace ostrevane::cli::testing

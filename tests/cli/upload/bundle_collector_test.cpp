/*
 * Drives BundleCollector through real directories and checks the zip it writes, its copy in the
 * "build" folder and what it prints. A test sets up a run context with fixed attributes, builds
 * events with ids drawn from that context, passes them as a vector or an EventSpool, and reads the
 * archive back with readBundle. The context must exist before an id is drawn, so makeRun comes
 * first wherever events are built. SpooledBundleTest cases run once with records and once with
 * prepared lines, and expect the same outcome from both.
 */
#include "cli/upload/bundle_collector.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "data/attributes/attribute_read_failure.hpp"
#include "data/builders/build_stage.hpp"
#include "data/builders/file.hpp"
#include "data/builders/note.hpp"
#include "data/validators/composite_data_event_validator.hpp"
#include "support/cli_upload.hpp"
#include "support/run_context_builder.hpp"
#include "support/run_directories.hpp"
#include "support/temp_dir.hpp"
#include "util/json_codec.hpp"

namespace ostrevane::cli::upload {
namespace {

namespace fs = std::filesystem;
using data::AttributeMap;
using data::BundleFile;
using data::DataEvent;
using data::DataEventId;
using data::attributes::FileCategory;
using ostrevane::testing::readFile;
using ostrevane::testing::TempDir;
using testing::entriesOf;
using testing::FixedAttributesContext;
using testing::linesOf;
using testing::readBundle;
using testing::RunContextFixture;

// Both the name of the copy in "build" and the time of the file events made for attachments are
// expected to carry this value.
constexpr std::int64_t kMillis = 1'700'000'000'123;  // the fixed clock's time

// The members build on one another through their default initializers, which run in declaration
// order: a directory has to stay above the paths derived from it.
class BundleCollectorTest : public ::testing::Test {
 protected:
  // Replaces the fixture and then the context made from it. A test that needs its own attributes,
  // verbose output or ids calls this before it builds events.
  void makeRun(AttributeMap attributes, bool verbose = false) {
    fixture = std::make_unique<RunContextFixture>(env::Environment::Entries{},
                                                  config::OstrevaneConfig{}, verbose, attachments);
    context = fixture->withEnvironmentContext(
        std::make_shared<FixedAttributesContext>(std::move(attributes)));
  }

  // Falls back to a run with the single attribute source.type=CLI when the test made none. The
  // collector is new on each call, so two calls in one test share the context, the directories and
  // the zip path, but no collector state.
  core::OstrevaneResult<void> collect(const std::vector<DataEvent>& events) {
    if (!context) {
      makeRun({{"source.type", "CLI"}});
    }
    return BundleCollector(*context, UploadDirectories{dirs.work(), dirs.tmp()})
        .collectBundle(zip, events);
  }

  // Dereferences the context, so makeRun must have run. The ids are random, which is why
  // expectations below take ids from the events instead of spelling them out.
  DataEventId newId() { return port::random(DataEventId::factory(), context->getRandoms()); }

  // Staging leaves nothing behind in the temporary directory, whatever the way out.
  void TearDown() override { EXPECT_EQ(dirs.tmpEntries(), std::vector<std::string>{}); }

  ostrevane::testing::RunDirectories dirs;  // the working and the system's temporary directory
  TempDir out;
  // The parent of the attachments directory, so that a test can put files beside that directory
  // and check that they are refused.
  TempDir attachmentsRoot;
  // Just a path: nothing creates the directory here. It comes into being when a test writes a file
  // below it or creates it outright.
  const fs::path attachments = attachmentsRoot.path() / "ostrevane-attachmentsQ1w2E3";
  const fs::path zip = out.path() / "ostrevane-bundle123.zip";
  // For the fixed clock this is build/bb1700000000123.zip below the working directory, the name
  // used as long as no file has it yet.
  const fs::path buildCopy = dirs.work() / "build" / ("bb" + std::to_string(kMillis) + ".zip");
  std::unique_ptr<RunContextFixture> fixture;
  // Declared after the fixture it comes from, so this reference is released before the fixture is
  // destroyed.
  std::shared_ptr<run::CollectionContext> context;
};

// No makeRun here: collect supplies the default run. The metadata still names an events member,
// and that member is in the archive with zero bytes.
TEST_F(BundleCollectorTest, AnUploadWithoutEventsHasMetaAndAnEmptyEventsMember) {
  ASSERT_TRUE(collect({}).isSuccess());

  const auto bundle = readBundle(zip);
  ASSERT_TRUE(bundle.metadata);
  EXPECT_EQ(ostrevane::testing::entryNames(bundle.entries),
            (std::vector<std::string>{".meta", bundle.metadata->events.toString()}));
  EXPECT_TRUE(bundle.metadata->files.empty());
  EXPECT_EQ(bundle.eventsText, "");

  // The "build" folder is created; the copy holds the archive's bytes.
  EXPECT_EQ(entriesOf(dirs.work() / "build"),
            std::vector<std::string>{buildCopy.filename().string()});
  EXPECT_EQ(readFile(buildCopy), readFile(zip));
}

TEST_F(BundleCollectorTest, AFewEventsWithoutFilesNeedNoTemporaryFiles) {
  makeRun({{"source.type", "CLI"}});
  const DataEvent stage =
      data::builders::BuildStage(newId(), 5, data::DataEventStatus::successful, "compile",
                                 data::attributes::BuildStageCategory::build, 1, 4);
  const DataEvent note = data::builders::Note(newId(), 6, "title", "content");
  // Nothing can be made in this temporary directory: the bundle is made in memory.
  const fs::path missing = dirs.tmp() / "missing";
  // Calls the collector directly because collect() would pass the usable temporary directory.
  ASSERT_TRUE(BundleCollector(*context, UploadDirectories{dirs.work(), missing})
                  .collectBundle(zip, {stage, note})
                  .isSuccess());

  const auto bundle = readBundle(zip);
  ASSERT_TRUE(bundle.metadata);
  EXPECT_EQ(ostrevane::testing::entryNames(bundle.entries),
            (std::vector<std::string>{".meta", bundle.metadata->events.toString()}));
  const AttributeMap cli{{"source.type", "CLI"}};
  EXPECT_EQ(bundle.events, (std::vector<DataEvent>{data::with(stage, cli), data::with(note, cli)}));
  EXPECT_EQ(readFile(buildCopy), readFile(zip));
}

// Of five attachments two are accepted. With the two input events that gives four events in the
// bundle, and with the one file event three files.
TEST_F(BundleCollectorTest, StagesFileEventsAndTheAttachmentsInsideTheAttachmentsDirectory) {
  makeRun({{"source.type", "CLI"}}, /*verbose=*/true);
  // The sibling's name starts with the whole name of the attachments directory. A test for
  // "inside" that compared the paths as plain strings would accept
  // ostrevane-attachmentsQ1w2E3-other, so path elements have to be compared.
  const std::string sibling = attachments.filename().string() + "-other";
  dirs.write("reports/a.txt", "alpha");
  attachmentsRoot.write(attachments.filename() / "one.log", "one");
  attachmentsRoot.write(attachments.filename() / "sub" / "two.png", "two");
  attachmentsRoot.write(fs::path(sibling) / "x.txt", "sibling");
  attachmentsRoot.write("outside.txt", "outside");

  const DataEvent file =
      data::builders::File(newId(), 5, "a.txt", "reports/a.txt", "text/plain", FileCategory::event);
  // In order: inside once "." is dropped; inside but not there; in the sibling directory; out
  // through ".."; inside once "sub/../sub" is reduced to "sub". The first and the last are the
  // ones kept.
  const std::vector<data::DataEventAttachment> attached = {
      {"one.log", (attachments / "." / "one.log").string(), "text/plain"},
      {"missing.txt", (attachments / "missing.txt").string(), "text/plain"},
      {"x.txt", (attachmentsRoot.path() / sibling / "x.txt").string(), "text/plain"},
      {"outside.txt", (attachments / ".." / "outside.txt").string(), "text/plain"},
      {"two.png", (attachments / "sub" / ".." / "sub" / "two.png").string(), "image/png"},
  };
  const DataEvent note =
      data::builders::Note(newId(), 6, "title", "content").copy({.attachments = attached});

  // The file event goes first, so its file takes index 0 in the metadata and the accepted
  // attachments follow at 1 and 2.
  ASSERT_TRUE(collect({file, note}).isSuccess());

  const auto bundle = readBundle(zip);
  ASSERT_TRUE(bundle.metadata);
  // These sizes are asserted, not just expected, because the lines below index into both vectors.
  ASSERT_EQ(bundle.events.size(), 4u);
  ASSERT_EQ(bundle.metadata->files.size(), 3u);
  const DataEvent& one = bundle.events[2];
  const DataEvent& two = bundle.events[3];

  // The input events first, unchanged apart from the context's attributes ("attachments"
  // keeps the attachments' own paths), then one file event per accepted attachment.
  const AttributeMap cli{{"source.type", "CLI"}};
  EXPECT_EQ(bundle.events[0], data::with(file, cli));
  EXPECT_EQ(bundle.events[1], data::with(note, cli));
  // The id is read back from the event, as the collector draws it. The time is the clock's, not
  // the note's 6, and the last argument ties the file event to the note.
  EXPECT_EQ(one, data::with(data::builders::File(one.id(), kMillis, "one.log",
                                                 "attachments/one.log", "text/plain",
                                                 FileCategory::attachment, note.id().toString()),
                            cli));
  // The file lies in "sub", yet its path in the bundle is attachments/two.png: it is made from the
  // attachment's name, and the subdirectory is dropped.
  EXPECT_EQ(two, data::with(data::builders::File(two.id(), kMillis, "two.png",
                                                 "attachments/two.png", "image/png",
                                                 FileCategory::attachment, note.id().toString()),
                            cli));

  const auto& files = bundle.metadata->files;
  // The location is also drawn during the run, so it is compared with itself here. The member
  // lookups below are what prove that it leads to the right content.
  EXPECT_EQ(files[0],
            (BundleFile{file.id(), files[0].location, "a.txt", "reports/a.txt", "text/plain"}));
  EXPECT_EQ(files[1], (BundleFile{one.id(), files[1].location, "one.log", "attachments/one.log",
                                  "text/plain"}));
  EXPECT_EQ(files[2], (BundleFile{two.id(), files[2].location, "two.png", "attachments/two.png",
                                  "image/png"}));
  ASSERT_NE(bundle.member(files[0].location), nullptr);
  ASSERT_NE(bundle.member(files[1].location), nullptr);
  ASSERT_NE(bundle.member(files[2].location), nullptr);
  EXPECT_EQ(*bundle.member(files[0].location), "alpha");
  EXPECT_EQ(*bundle.member(files[1].location), "one");
  EXPECT_EQ(*bundle.member(files[2].location), "two");
  // Five entries: .meta, the events member and three files. A refused attachment that was still
  // stored would raise this number.
  EXPECT_EQ(bundle.entries.size(), 5u);

  // The clock stands still, so one time prefix serves for all the lines.
  const std::string at = io::formatUtcMicros(fixture->clock.nowMicros()) + ":  ";
  const auto location = [&](std::size_t i) { return files[i].location.toString(); };
  // The counts differ in what they cover: "1 files" is the input's file events, "5" the note's
  // attachments before any is refused, and "4 events (additional 2)" the input plus the two
  // accepted attachments. The path of outside.txt is printed with its ".." already resolved.
  const std::vector<std::string> expected = {
      at + "Collecting 1 files into bundle",
      at + "File event " + file.id().toString() + " added as bundle location " + location(0) +
          ": a.txt as text/plain from reports/a.txt",
      at + "Collecting attachments for event " + note.id().toString() + " into bundle: 5",
      at + "Attachment added for event " + one.id().toString() + " related to " +
          note.id().toString() + " as bundle location " + location(1) +
          ": one.log as text/plain with path attachments/one.log",
      at + "Ignoring attachment file " + (attachments / "missing.txt").string() +
          " as doesn't exist",
      at + "Ignoring attachment file " + (attachmentsRoot.path() / sibling / "x.txt").string() +
          " as not in attachments directory",
      at + "Ignoring attachment file " + (attachmentsRoot.path() / "outside.txt").string() +
          " as not in attachments directory",
      at + "Attachment added for event " + two.id().toString() + " related to " +
          note.id().toString() + " as bundle location " + location(2) +
          ": two.png as image/png with path attachments/two.png",
      at + "Including default attributes for all events (additional 1)",
      at + "Attribute source.type = CLI",
      at + "Collecting 4 events into bundle (additional 2) ",
      at + "Collected event " + file.id().toString() + " of type file",
      at + "Collected event " + note.id().toString() + " of type note",
      at + "Collected event " + one.id().toString() + " of type file",
      at + "Collected event " + two.id().toString() + " of type file",
      at + "Creating bundle archive",
      at + "Created bundle archive (" + std::to_string(fs::file_size(zip)) + " bytes)",
  };
  // Compares the whole output, so an extra, missing or reordered line fails as well.
  EXPECT_EQ(linesOf(fixture->out.str()), expected);
}

TEST_F(BundleCollectorTest, AnAttachmentIsCopiedFromThePathThatPassedTheInsideTest) {
  // attachments/link points outside; "link/.." is the attachments directory by its text but
  // the outside directory's parent for the file system.
  attachmentsRoot.write(attachments.filename() / "secret.txt", "inside");
  // This file is here to make the directory "inner" exist as the target of the link.
  attachmentsRoot.write(fs::path("elsewhere") / "inner" / "keep.txt", "");
  attachmentsRoot.write(fs::path("elsewhere") / "secret.txt", "outside");
  fs::create_directory_symlink(attachmentsRoot.path() / "elsewhere" / "inner",
                               attachments / "link");
  makeRun({{"source.type", "CLI"}});
  // Reduced as text, the path is attachments/secret.txt, which holds "inside". Followed by the
  // file system, link leads to elsewhere/inner and ".." to elsewhere, whose secret.txt holds
  // "outside".
  const std::vector<data::DataEventAttachment> attached = {
      {"secret.txt", (attachments / "link" / ".." / "secret.txt").string(), "text/plain"}};
  const DataEvent note =
      data::builders::Note(newId(), 6, "title", "content").copy({.attachments = attached});

  ASSERT_TRUE(collect({note}).isSuccess());

  const auto bundle = readBundle(zip);
  ASSERT_TRUE(bundle.metadata);
  ASSERT_EQ(bundle.metadata->files.size(), 1u);
  ASSERT_NE(bundle.member(bundle.metadata->files[0].location), nullptr);
  // The content tells which path was opened. "outside" would mean that one path was tested and
  // another one copied.
  EXPECT_EQ(*bundle.member(bundle.metadata->files[0].location), "inside");
}

TEST_F(BundleCollectorTest, TheContextsAttributesReplaceAnEventsOwnInPlaceAndFollowTheRest) {
  makeRun({{"git.baseApiUrl", "https://api.example"}, {"source.type", "CLI"}});
  // Built by hand to put source.type between the two note attributes with a value of its own, so
  // that both its place and its value can be followed.
  const DataEvent note(data::DataEventType::note(), newId(), 7, data::DataEventStatus::successful,
                       std::nullopt,
                       {{"note.title", "t"}, {"source.type", "mine"}, {"note.content", "c"}});
  const DataEvent plain = data::builders::Note(newId(), 8, "t2", "c2");

  ASSERT_TRUE(collect({note, plain}).isSuccess());

  const auto bundle = readBundle(zip);
  ASSERT_EQ(bundle.events.size(), 2u);
  // Lists the attributes in the order the event gives them, so the comparisons below cover order
  // as well as values.
  const auto keysOf = [](const DataEvent& event) {
    std::vector<std::string> pairs;
    for (const auto& entry : event.attributes()) {
      pairs.push_back(entry.key + "=" + entry.value);
    }
    return pairs;
  };
  // source.type stays second and changes from "mine" to "CLI"; git.baseApiUrl, which the event did
  // not have, goes to the end.
  EXPECT_EQ(keysOf(bundle.events[0]),
            (std::vector<std::string>{"note.title=t", "source.type=CLI", "note.content=c",
                                      "git.baseApiUrl=https://api.example"}));
  // This event has neither attribute, so both are appended in the context's order.
  EXPECT_EQ(keysOf(bundle.events[1]),
            (std::vector<std::string>{"note.title=t2", "note.content=c2",
                                      "git.baseApiUrl=https://api.example", "source.type=CLI"}));
}

// Two events are invalid for different reasons, which makes the message show which one was
// reported. The second call swaps them and gets the other message, so position decides and not the
// kind of error.
TEST_F(BundleCollectorTest, TheFirstInvalidEventDecidesAndNothingIsWritten) {
  makeRun({{"source.type", "CLI"}});
  const DataEvent valid = data::builders::Note(newId(), 1, "t", "c");
  const DataEvent noContent(data::DataEventType::note(), newId(), 2,
                            data::DataEventStatus::successful, std::nullopt, {{"note.title", "t"}});
  const DataEvent unknownType(data::DataEventType::of("custom"), newId(), 3);
  // An earlier archive at the target path, to show that a failed collection leaves it alone.
  out.write(zip.filename(), "old");

  const auto result = collect({valid, noContent, unknownType});

  ASSERT_TRUE(result.isFailure());
  EXPECT_EQ(result.failure().message(), "Failed to validate event attribute 'note.content'");
  // The failure equals the validator's own for the event with the context's attributes already
  // merged in.
  EXPECT_EQ(result.failure(),
            data::validators::CompositeDataEventValidator::instance()
                .validate(data::with(noContent, AttributeMap{{"source.type", "CLI"}}))
                .failure());
  EXPECT_FALSE(fs::exists(dirs.work() / "build"));
  EXPECT_EQ(readFile(zip), "old");

  const auto second = collect({valid, unknownType, noContent});
  ASSERT_TRUE(second.isFailure());
  EXPECT_EQ(second.failure().message(), "Could not validate event of type custom");
}

// Spools of both kinds: records rewritten and validated when the bundle is made, or lines
// prepared while the events arrive (the parameter).
class SpooledBundleTest : public BundleCollectorTest, public ::testing::WithParamInterface<bool> {
 protected:
  // Stands in for a rewrite that changes some events and passes others through. It takes an
  // rvalue, so a caller that still needs its event hands over a copy.
  static DataEvent relate(DataEvent&& event) {
    return event.type() == data::DataEventType::buildStage()
               ? std::move(event)
               : data::with(event, AttributeMap{{"event.relatedTo", "m: j"}});
  }

  // False gives a spool that gets nothing but the directory; true gives one that knows the rewrite
  // and the attributes when events are appended. These attributes are fixed here, so a test has to
  // call makeRun with the same ones for both kinds to agree.
  std::unique_ptr<EventSpool> makeSpool() {
    if (!GetParam()) {
      return std::make_unique<EventSpool>(dirs.tmp());
    }
    return std::make_unique<EventSpool>(
        dirs.tmp(), EventSpool::Preparation{&SpooledBundleTest::relate, {{"source.type", "CLI"}}});
  }

  // The rewrite is passed for both kinds, the same function that a prepared spool was built with.
  core::OstrevaneResult<void> collectSpool(EventSpool& spool) {
    return BundleCollector(*context, UploadDirectories{dirs.work(), dirs.tmp()})
        .collectBundle(zip, spool, &SpooledBundleTest::relate);
  }
};

// The suffix makes a failing case readable: Records for false, Prepared for true.
INSTANTIATE_TEST_SUITE_P(Kinds, SpooledBundleTest, ::testing::Bool(),
                         [](const auto& kind) { return kind.param ? "Prepared" : "Records"; });

// Many events of every shape: the events member holds exactly the JSON lines the events
// themselves give (each rewritten, then with the context's attributes), in order; a rewind of
// the spool, within its buffer or behind what it already wrote to disk, or to the start of a
// batch of prepared lines, drops exactly the events after the mark; the attachments still
// follow in their events' order.
TEST_P(SpooledBundleTest, ManySpooledEventsGiveTheMemberTheirOwnJsonLinesInOrder) {
  // Has to match the attributes in makeSpool, and has to come before the first newId.
  makeRun({{"source.type", "CLI"}});
  attachmentsRoot.write(attachments.filename() / "out.txt", "captured");
  const std::string attachment = (attachments / "out.txt").string();
  const std::string big(3000, 'x');
  // Five shapes in turn. Multiples of ten get the 3000-character content and the other multiples
  // of five the text that JSON must escape: 10 is long, 5 has the quotes, newline and tab.
  const auto make = [&](std::size_t i) {
    switch (i % 5) {
      case 0:
        return data::builders::Note(newId(), static_cast<std::int64_t>(i), "t" + std::to_string(i),
                                    i % 2 == 0 ? big : "caf\u00e9 \"q\"\n\t");
      case 1:
        // A negative time and an attachment list that is present but empty, which is not the same
        // as the missing list of the other notes.
        return DataEvent(data::DataEventType::note(), newId(), -static_cast<std::int64_t>(i),
                         data::DataEventStatus::failed, std::vector<data::DataEventAttachment>{},
                         {{"note.title", "empty list"}, {"note.content", "c"}});
      case 2:
        // The names differ (out-2.txt, out-7.txt) while the path is shared, so a file event can be
        // matched to its owner by name.
        return data::builders::Note(newId(), 2, "with attachment", "c")
            .copy({.attachments = std::vector<data::DataEventAttachment>{
                       {"out-" + std::to_string(i) + ".txt", attachment, "text/plain"}}});
      case 3:
        return data::builders::BuildStage(newId(), 3, data::DataEventStatus::skipped, "s",
                                          data::attributes::BuildStageCategory::step, 1);
      default:
        // Already has event.relatedTo, so the rewrite meets an existing value here. Setting the
        // attributes replaces the whole map, hence the repeated title and content.
        return data::builders::Note(newId(), 4, "related", "c")
            .copy({.attributes = AttributeMap{{"note.title", "related"},
                                              {"note.content", "c"},
                                              {"event.relatedTo", "earlier"}}});
    }
  };
  const auto rewrite = &SpooledBundleTest::relate;
  const std::unique_ptr<EventSpool> made = makeSpool();
  EventSpool& spool = *made;
  std::vector<DataEvent> kept;
  for (std::size_t i = 0; i < 3000; ++i) {
    kept.push_back(make(i));
    spool.append(kept.back());
    // The indexes count from zero, so the marks fall after 1001, 2001 and 2560 kept events.
    if (i == 1000 || i == 2000 || i == 2559) {
      // A few within the buffer, then a good megabyte that reaches the disk, then many from
      // the 2560th event on (beyond what prepared lines deflate ahead in one piece), all
      // taken back.
      const EventSpool::Mark mark = spool.mark();
      // These events are never put into kept. One that survived the rewind would show up in the
      // size check and in the text comparison.
      for (std::size_t j = 0; j < (i == 1000 ? 3 : i == 2000 ? 400 : 2000); ++j) {
        spool.append(make(j));
      }
      spool.rewind(mark);
    }
  }
  ASSERT_EQ(spool.size(), kept.size());

  ASSERT_TRUE(collectSpool(spool).isSuccess());

  const auto bundle = readBundle(zip);
  ASSERT_TRUE(bundle.metadata);
  const AttributeMap cli{{"source.type", "CLI"}};
  std::string expected;
  // Rebuilds the text independently of the spool: the rewrite comes first, then the context's
  // attributes, then the JSON line with CRLF. The rewrite gets a copy because kept is still needed
  // below.
  for (const DataEvent& event : kept) {
    expected += util::OstrevaneCliJson.asCompactJsonString(
        util::OstrevaneCliJson.asJsonObject(data::with(rewrite(DataEvent(event)), cli)));
    expected += "\r\n";
  }
  // One event in five has an attachment, so 3000 events give 600 files and 3600 events in total.
  // Attachments of events that were taken back must not count.
  const std::size_t attached = kept.size() / 5;
  ASSERT_EQ(bundle.events.size(), kept.size() + attached);
  ASSERT_EQ(bundle.metadata->files.size(), attached);
  ASSERT_GE(bundle.eventsText.size(), expected.size());
  // The member goes on with the attachments' file events, so just its beginning is compared. A
  // failure prints the false condition and not the two long texts.
  EXPECT_TRUE(bundle.eventsText.compare(0, expected.size(), expected) == 0);
  for (std::size_t k = 0; k < attached; ++k) {
    const DataEvent& file = bundle.events[kept.size() + k];
    // Owners sit at 2, 7, 12 and so on, the indexes with remainder 2.
    const DataEvent& owner = kept[5 * k + 2];
    // The expected event carries the context's attributes but has not been through the rewrite, so
    // file events made for attachments must not be rewritten.
    EXPECT_EQ(file, data::with(data::builders::File(
                                   file.id(), kMillis, owner.attachments()->front().name,
                                   "attachments/" + owner.attachments()->front().name, "text/plain",
                                   FileCategory::attachment, owner.id().toString()),
                               cli));
    ASSERT_NE(bundle.member(bundle.metadata->files[k].location), nullptr);
    EXPECT_EQ(*bundle.member(bundle.metadata->files[k].location), "captured");
  }
}

// Names, paths and content types in the verbose lines come from the workspace, the reports and
// event files: their control characters are escaped, while the bundle keeps them as they are.
TEST_F(BundleCollectorTest, VerboseLinesEscapeTheControlCharactersOfNamesPathsAndContentTypes) {
  makeRun({{"source.type", "CLI"}}, /*verbose=*/true);
  // A \x escape in C++ runs on over all hex digits that follow; here "[" ends it, and "." does so
  // in the names below.
  dirs.write("reports/a\x1b[31m.txt", "alpha");
  attachmentsRoot.write(attachments.filename() / "b\x07.log", "one");
  const DataEvent file = data::builders::File(newId(), 5, "a\x1b[31m.txt", "reports/a\x1b[31m.txt",
                                              "text/plain\n", FileCategory::event);
  const DataEvent note =
      data::builders::Note(newId(), 6, "title", "content")
          .copy({.attachments = std::vector<data::DataEventAttachment>{
                     {"b\x07.log", (attachments / "b\x07.log").string(), "text/\x1b[1mplain"},
                     {"c\r.log", (attachments / "c\r.log").string(), "text/plain"}}});

  ASSERT_TRUE(collect({file, note}).isSuccess());

  const auto bundle = readBundle(zip);
  ASSERT_TRUE(bundle.metadata);
  ASSERT_EQ(bundle.metadata->files.size(), 2u);
  const auto& files = bundle.metadata->files;
  // The metadata has the raw bytes; escaping belongs to the printed lines alone.
  EXPECT_EQ(files[0].path, "reports/a\x1b[31m.txt");
  EXPECT_EQ(files[0].contentType, "text/plain\n");
  EXPECT_EQ(files[1].name, "b\x07.log");
  EXPECT_EQ(files[1].contentType, "text/\x1b[1mplain");
  const std::string at = io::formatUtcMicros(fixture->clock.nowMicros()) + ":  ";
  const std::vector<std::string> lines = linesOf(fixture->out.str());
  // An escaped byte becomes a percent sign and two hex digits: escape %1B, newline %0A, bell %07,
  // carriage return %0D.
  const std::vector<std::string> expected = {
      at + "File event " + file.id().toString() + " added as bundle location " +
          files[0].location.toString() +
          ": a%1B[31m.txt as text/plain%0A from reports/a%1B[31m.txt",
      at + "Attachment added for event " + files[1].relatedTo.toString() + " related to " +
          note.id().toString() + " as bundle location " + files[1].location.toString() +
          ": b%07.log as text/%1B[1mplain with path attachments/b%07.log",
      at + "Ignoring attachment file " + (attachments / "c%0D.log").string() + " as doesn't exist",
  };
  // Looks for these three lines anywhere in the output; the order of lines is not tested here.
  for (const std::string& line : expected) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  }
  // Newline is left out of this search because it ends every line. The loop below catches a stray
  // one: the broken-off rest would lack the time prefix.
  EXPECT_EQ(fixture->out.str().find_first_of("\x1b\x07\r"), std::string::npos);
  for (const std::string& line : lines) {
    EXPECT_EQ(line.rfind(at, 0), 0U) << line;  // no line broken by a content type
  }
}

// The first invalid event that stays in the spool decides; one that a rewind took back does
// not count.
TEST_P(SpooledBundleTest, TheFirstInvalidEventLeftInTheSpoolDecides) {
  makeRun({{"source.type", "CLI"}});
  const DataEvent noContent(data::DataEventType::note(), newId(), 2,
                            data::DataEventStatus::successful, std::nullopt, {{"note.title", "t"}});
  // Appends valid notes, so the invalid event's position is set by the counts alone.
  const auto fill = [&](EventSpool& spool, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      spool.append(data::builders::Note(newId(), 1, "t", "c"));
    }
  };
  {
    // 700 events stay, the 611 after the mark go, the invalid one among them, and 5 more follow:
    // 705. The block ends the first spool before the second one uses the same directory.
    const std::unique_ptr<EventSpool> spool = makeSpool();
    fill(*spool, 700);
    const EventSpool::Mark mark = spool->mark();
    fill(*spool, 10);
    spool->append(noContent);
    fill(*spool, 600);
    spool->rewind(mark);
    fill(*spool, 5);
    ASSERT_TRUE(collectSpool(*spool).isSuccess());
    EXPECT_EQ(readBundle(zip).events.size(), 705U);
  }
  // Here the mark comes after the invalid event, so the rewind drops the 600 valid ones and leaves
  // it in. The failure comes out of the collection, for prepared lines too, not out of append.
  const std::unique_ptr<EventSpool> spool = makeSpool();
  fill(*spool, 300);
  spool->append(noContent);
  const EventSpool::Mark mark = spool->mark();
  fill(*spool, 600);
  spool->rewind(mark);
  const auto result = collectSpool(*spool);
  ASSERT_TRUE(result.isFailure());
  EXPECT_EQ(result.failure().message(), "Failed to validate event attribute 'note.content'");
}

// A file event's path that names no regular file (an event file may name any path) fails the
// bundle as a missing file does, instead of listing a member that is not there.
TEST_F(BundleCollectorTest, AFileEventNamingNoRegularFileRaisesAfterTheStagingIsRemoved) {
  makeRun({{"source.type", "CLI"}});
  fs::create_directories(dirs.work() / "reports");
  // Opening a FIFO for reading normally waits for a writer, and none comes here, so a plain open
  // would hang the test.
  ASSERT_EQ(::mkfifo((dirs.work() / "pipe").c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string message;
  };
  // The empty path is reported as it stands. Joined to the working directory it would name that
  // directory and give another message.
  for (const Case& c : std::vector<Case>{
           {"reports", "cannot open " + (dirs.work() / "reports").string() + ": Is a directory"},
           {"", "cannot open : No such file or directory"},
           {"pipe", "cannot open " + (dirs.work() / "pipe").string() + ": Not a regular file"}}) {
    SCOPED_TRACE(c.path);
    const DataEvent file = data::builders::File(newId(), 1, "r", c.path, "application/octet-stream",
                                                FileCategory::event);
    try {
      collect({file});
      // Reached when nothing was thrown. It does not end the test, so the remaining paths are
      // still tried.
      ADD_FAILURE() << "no error";
    } catch (const std::system_error& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
    EXPECT_FALSE(fs::exists(dirs.work() / "build"));
  }
}

// A file event's file and an attachment (a link in the attachments directory) that report no
// size and go on past the bound for such a file, as the page map of the process does, are kept
// as their first bytes; each is said once on standard error, the file event's path as the event
// gives it, the attachment's absolute path.
TEST_F(BundleCollectorTest, AMemberCutAtTheBoundIsSaidOnceOnStandardError) {
  makeRun({{"source.type", "CLI"}});
  // Nothing but a link goes in here, so the directory has to be created by hand.
  fs::create_directories(attachments);
  fs::create_symlink("/proc/self/pagemap", attachments / "map");
  const DataEvent file = data::builders::File(newId(), 1, "map", "/proc/self/pagemap",
                                              "application/octet-stream", FileCategory::event);
  const DataEvent note = data::builders::Note(newId(), 2, "title", "content")
                             .copy({.attachments = std::vector<data::DataEventAttachment>{
                                        {"map", (attachments / "map").string(), "text/plain"}}});

  ASSERT_TRUE(collect({file, note}).isSuccess());

  // 67108864 is 64 * 1024 * 1024 bytes, the value that the member sizes are compared with below
  // through kSizelessFileLimit.
  const std::string bound =
      ": only the first 67108864 bytes are uploaded (limit for a file that "
      "reports no size)";
  // Comparing the full list proves that neither message is repeated. The run is not verbose, so
  // the notice does not depend on that setting, and standard output stays empty.
  EXPECT_EQ(linesOf(fixture->err.str()),
            (std::vector<std::string>{"/proc/self/pagemap" + bound,
                                      fs::absolute(attachments / "map").string() + bound}));
  EXPECT_EQ(fixture->out.str(), "");
  const auto bundle = readBundle(zip);
  ASSERT_TRUE(bundle.metadata);
  ASSERT_EQ(bundle.metadata->files.size(), 2u);
  for (const BundleFile& member : bundle.metadata->files) {
    ASSERT_NE(bundle.member(member.location), nullptr);
    EXPECT_EQ(bundle.member(member.location)->size(), adapter::kSizelessFileLimit);
  }
}

TEST_F(BundleCollectorTest, UnreadableFileEventsRaiseAfterTheStagingIsRemoved) {
  makeRun({{"source.type", "CLI"}});
  const DataEvent missingFile =
      data::builders::File(newId(), 1, "gone.txt", "gone.txt", "text/plain", FileCategory::event);
  // Built by hand because the File builder takes a path as an argument. The missing attribute
  // surfaces as an exception of its own type, not as a failure result.
  const DataEvent withoutPath(data::DataEventType::file(), newId(), 2,
                              data::DataEventStatus::successful, std::nullopt,
                              {{"file.name", "n"}, {"file.contentType", "text/plain"}});

  EXPECT_THROW(collect({missingFile}), std::system_error);
  try {
    collect({withoutPath});
    ADD_FAILURE() << "no error for a file event without a path";
  } catch (const data::attributes::AttributeReadFailure& failure) {
    EXPECT_NE(std::string(failure.what()).find("file.path"), std::string::npos) << failure.what();
  }
  // Neither call got as far as the copy in "build".
  EXPECT_FALSE(fs::exists(dirs.work() / "build"));
}

// With the clock fixed, each run asks for the same name. The existing file keeps it, the first run
// gets -1 and the second -2.
TEST_F(BundleCollectorTest, TheBuildCopyNeverReplacesAFileAndCountsUpOnAClash) {
  dirs.write(fs::path("build") / buildCopy.filename(), "precious");
  const std::string stem = "bb" + std::to_string(kMillis);

  std::vector<std::string> archives;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(collect({}).isSuccess());
    // Read within the loop, as the next run writes to the same zip path.
    archives.push_back(readFile(zip));
  }

  // In byte order "-" comes before ".", so the name without a number is last.
  EXPECT_EQ(entriesOf(dirs.work() / "build"),
            (std::vector<std::string>{stem + "-1.zip", stem + "-2.zip", stem + ".zip"}));
  EXPECT_EQ(readFile(buildCopy), "precious");
  EXPECT_EQ(readFile(dirs.work() / "build" / (stem + "-1.zip")), archives[0]);
  EXPECT_EQ(readFile(dirs.work() / "build" / (stem + "-2.zip")), archives[1]);
  // If the two archives were equal, the checks above could not tell whether the copies had been
  // mixed up.
  EXPECT_NE(archives[0], archives[1]);
}

// Lines prepared beyond one piece are deflated ahead of the archive; the archive they give
// passes other readers' checks of every member's CRC and sizes: Python's zipfile and
// `unzip -t`, which the project's setup installs.
TEST_F(BundleCollectorTest, ALargePreparedBundlePassesPythonsZipfileAndUnzip) {
  makeRun({{"source.type", "CLI"}});
  attachmentsRoot.write(attachments.filename() / "out.txt", "captured");
  // An empty rewrite: the lines are prepared with the attributes alone.
  EventSpool spool(dirs.tmp(), EventSpool::Preparation{{}, {{"source.type", "CLI"}}});
  const std::size_t count = 3000;
  for (std::size_t i = 0; i < count; ++i) {
    // Contents are 300 to 499 characters long, 1198500 in total, which already exceeds the 1048576
    // bytes required of the events text below.
    spool.append(data::builders::Note(newId(), static_cast<std::int64_t>(i),
                                      "title " + std::to_string(i * 7919 % 10007),
                                      std::string(300 + i % 200, static_cast<char>('a' + i % 26))));
  }
  spool.append(data::builders::Note(newId(), 1, "with attachment", "c")
                   .copy({.attachments = std::vector<data::DataEventAttachment>{
                              {"out.txt", (attachments / "out.txt").string(), "text/plain"}}}));

  ASSERT_TRUE(BundleCollector(*context, UploadDirectories{dirs.work(), dirs.tmp()})
                  .collectBundle(zip, spool)
                  .isSuccess());

  const auto bundle = readBundle(zip);  // libzip checks each CRC on the way
  ASSERT_TRUE(bundle.metadata);
  EXPECT_GT(bundle.eventsText.size(), std::size_t{4} * 256 * 1024);
  EXPECT_EQ(bundle.events.size(), count + 2);  // and the attachment's file event
  const std::vector<std::string> names = ostrevane::testing::entryNames(bundle.entries);
  // .meta, the events member and the one attachment.
  EXPECT_EQ(names.size(), 3U);
  // An empty optional means the tool could not be run, which is reported apart from a rejected
  // archive.
  const std::optional<bool> unzip = ostrevane::testing::unzipTests(zip);
  ASSERT_TRUE(unzip.has_value()) << "unzip is missing: scripts/setup installs it";
  EXPECT_TRUE(*unzip) << "unzip -t rejects the bundle";
  const std::optional<bool> python = ostrevane::testing::pythonReads(zip, names);
  ASSERT_TRUE(python.has_value()) << "python3 is missing: scripts/setup installs it";
  EXPECT_TRUE(*python) << "Python's zipfile rejects the bundle";
}

}  // namespace
}  // namespace ostrevane::cli::upload

// Which collectors `collect` runs, in which order, and how it ties events to the module and job.

#include <gtest/gtest.h>

#include "cli/commands/collect.hpp"
#include "data/builders/build_stage.hpp"
#include "data/builders/note.hpp"
#include "data/data_event_type.hpp"
#include "port/ostrevane_randoms.hpp"
#include "support/run_context_builder.hpp"
#include "support/temp_dir.hpp"

namespace ostrevane::cli::commands {
namespace {

using env::CollectionType;

// Timestamp and content are fixed because the tests tell notes apart by title. An absent relatedTo
// and an empty one are different inputs, and relateToModuleAndJob() treats them differently.
data::DataEvent note(port::OstrevaneRandoms& randoms, const std::string& title,
                     std::optional<std::string> relatedTo = std::nullopt) {
  return data::builders::Note(port::random(data::DataEventId::factory(), randoms), 1, title, "text",
                              std::move(relatedTo));
}

// Puts "?" for an event without a title instead of skipping it, so the result has one entry per
// event and shows where the timing events stand.
std::vector<std::string> titles(const std::vector<data::DataEvent>& events) {
  std::vector<std::string> result;
  for (const data::DataEvent& event : events) {
    const std::string* title = event.attributes().find("note.title");
    result.push_back(title != nullptr ? *title : "?");
  }
  return result;
}

// Two collectors standing for the JUnit and the plain-file ones: each hands two notes named
// after itself to the sink, so the result shows which ran and in which order.
std::vector<Collector> twoCollectors() {
  const auto emitting = [](std::string name) {
    // The name is captured by value because the returned function outlives the call that made it.
    return [name](const CollectorInputs& in) {
      in.sink(note(in.context.getRandoms(), name + " 1"));
      in.sink(note(in.context.getRandoms(), name + " 2"));
    };
  };
  // The order of this list is the order of running. Each entry pairs its type, matched against the
  // option, with a predicate on the configuration; the predicate checks that the section exists
  // before it reads "enabled".
  return {
      {CollectionType::junit,
       [](const config::CollectorConfig& c) { return c.junit && c.junit->enabled; },
       emitting("junit")},
      {CollectionType::files,
       [](const config::CollectorConfig& c) { return c.files && c.files->enabled; },
       emitting("files")},
  };
}

TEST(CollectAllEventsTest, RunsTheCollectorsThatBothTheOptionAndTheConfigurationAdmit) {
  config::OstrevaneConfig withFiles;
  withFiles.collect.files = config::FileCollectorConfig{true, {"**/*.log"}, {}};
  config::OstrevaneConfig filesDisabled;
  filesDisabled.collect.files = config::FileCollectorConfig{false, {"**/*.log"}, {}};

  struct Case {
    std::vector<CollectionType> enabled;
    config::OstrevaneConfig config;
    std::vector<std::string> titles;
  };
  // The second case names files before junit and still expects junit first: the option selects
  // collectors but does not order them. "none" empties the result even next to "all".
  const std::vector<Case> cases{
      {{CollectionType::all}, withFiles, {"junit 1", "junit 2", "files 1", "files 2"}},
      {{CollectionType::files, CollectionType::junit},
       withFiles,
       {"junit 1", "junit 2", "files 1", "files 2"}},
      {{CollectionType::files}, withFiles, {"files 1", "files 2"}},
      {{CollectionType::none}, withFiles, {}},
      {{CollectionType::all, CollectionType::none}, withFiles, {}},
      {{CollectionType::githubAction}, withFiles, {}},
      // The default configuration has no "files" section; one with enabled false is skipped.
      {{CollectionType::all}, config::OstrevaneConfig{}, {"junit 1", "junit 2"}},
      {{CollectionType::files}, config::OstrevaneConfig{}, {}},
      {{CollectionType::files}, filesDisabled, {}},
  };
  for (const Case& c : cases) {
    // A new context for each case, because the configuration is fixed when the context is built.
    testing::RunContextFixture run({}, c.config);
    EXPECT_EQ(
        titles(collectAllEvents(*run.context, c.enabled, "./", "/attachments", twoCollectors())),
        c.titles);
  }
}

// One note per report, titled with the report's name as the frame gives it.
class NameParser final : public collectors::TestResultParser {
 public:
  // The id "names" differs from the "ostrevane" of the event files collector, so the tag tells
  // which of the two delivered an event.
  NameParser() : TestResultParser(data::attributes::DataEventCollectorId::factory().of("names")) {}
  std::vector<data::DataEvent> parseTestResults(const collectors::ParseContext& context,
                                                collectors::ReportInput& input,
                                                std::int64_t) const override {
    // Does not read the input, so empty report files are enough for the test below.
    return {note(context.randoms, input.name())};
  }
};

TEST(CollectAllEventsTest, ATestReportEntryRunsTheFrameOverItsSectionBeforeTheEventFiles) {
  ostrevane::testing::TempDir dir;
  dir.write("TEST-b.xml", "");
  dir.write("sub/TEST-a.xml", "");
  dir.write("ostrevane-x-events.ndjson",
            R"({"type":"note","id":"11111111-1111-4111-8111-111111111111","timestamp":1,)"
            R"("attributes":{"note.title":"from a file"}})");
  const NameParser parser;
  // Both report entries share one parser. The member pointer decides which configuration section
  // supplies the enabled flag and the patterns.
  const std::vector<Collector> list{
      testReportCollector(CollectionType::junit, &config::CollectorConfig::junit, parser),
      testReportCollector(CollectionType::dart, &config::CollectorConfig::dart, parser),
      eventFilesCollector()};
  config::OstrevaneConfig withDart;
  // Matches just the report below "sub". That file also fits the junit patterns, so it is expected
  // twice when both collectors run.
  withDart.collect.dart = config::TestResultCollectorConfig{true, {"**/sub/*.xml"}, {}};
  config::OstrevaneConfig junitOff;
  // The default configuration has a junit section, which is why it can be reached without a check.
  junitOff.collect.junit->enabled = false;
  const std::string base = dir.path().string();

  struct Case {
    std::vector<CollectionType> enabled;
    config::OstrevaneConfig config;
    std::vector<std::string> titles;  // "?" for a timing event
  };
  // Each collector that runs ends with a "?" of its own. With junit switched off and dart absent
  // from the configuration, not even a timing event remains.
  for (const Case& c : std::vector<Case>{
           {{CollectionType::all},
            {},
            {base + "/TEST-b.xml", base + "/sub/TEST-a.xml", "?", "from a file", "?"}},
           {{CollectionType::all},
            withDart,
            {base + "/TEST-b.xml", base + "/sub/TEST-a.xml", "?", base + "/sub/TEST-a.xml", "?",
             "from a file", "?"}},
           {{CollectionType::dart}, withDart, {base + "/sub/TEST-a.xml", "?"}},
           {{CollectionType::junit, CollectionType::dart}, junitOff, {}},
       }) {
    testing::RunContextFixture run({}, c.config);
    const std::vector<data::DataEvent> events =
        collectAllEvents(*run.context, c.enabled, dir.path(), dir.path() / "attachments", list);
    EXPECT_EQ(titles(events), c.titles);
    for (const data::DataEvent& event : events) {
      // Timing events come from the frame and not from a parser, so they carry no collector id.
      if (event.type() == data::DataEventType::ostrevane()) {
        EXPECT_FALSE(event.attributes().contains("collector.id"));
      } else {
        const bool fromReport = *event.attributes().find("note.title") != "from a file";
        EXPECT_EQ(*event.attributes().find("collector.id"), fromReport ? "names" : "ostrevane");
      }
    }
  }
}

// "none" wins wherever it stands in the list, even when the type asked about is "none" itself.
// "all" covers types that are not listed.
TEST(CollectAllEventsTest, EnabledGivesNoneTheLastWord) {
  EXPECT_FALSE(enabled({CollectionType::none, CollectionType::all}, CollectionType::junit));
  EXPECT_FALSE(enabled({CollectionType::none}, CollectionType::none));
  EXPECT_TRUE(enabled({CollectionType::all}, CollectionType::githubAction));
  EXPECT_TRUE(enabled({CollectionType::dart, CollectionType::events}, CollectionType::events));
  EXPECT_FALSE(enabled({CollectionType::dart}, CollectionType::events));
}

TEST(RelateToModuleAndJobTest, JoinsModuleJobAndTheEventsOwnValue) {
  testing::RunContextFixture run;
  port::OstrevaneRandoms& randoms = run.context->getRandoms();
  // The build stage carries a relation of its own, "kept as it is", which has to come through
  // without a module or job in front.
  const data::DataEvent stage = data::builders::BuildStage(
      port::random(data::DataEventId::factory(), randoms), 1, data::DataEventStatus::running,
      "compile", data::attributes::BuildStageCategory::command, 1, std::nullopt, "kept as it is");
  // The three notes have a value, no value and an empty value. The empty one still counts as a
  // value, so it yields "web: unit-tests: " with the separator at the end, where the absent one
  // yields "web: unit-tests".
  const std::vector<data::DataEvent> events{note(randoms, "a", "CartTest"), note(randoms, "b"),
                                            note(randoms, "c", ""), stage};
  const port::ModuleId web = port::ModuleId::of("web");

  struct Case {
    std::optional<std::string> job;
    std::vector<std::string> related;
  };
  for (const Case& c : std::vector<Case>{
           {"unit-tests",
            {"web: unit-tests: CartTest", "web: unit-tests", "web: unit-tests: ", "kept as it is"}},
           {std::nullopt, {"web: CartTest", "web", "web: ", "kept as it is"}}}) {
    int asked = 0;
    // The job name comes through a callback, so that it is looked up only when needed. The counter
    // shows a single call although three notes use the answer.
    const std::vector<data::DataEvent> related = relateToModuleAndJob(events, web, [&] {
      ++asked;
      return c.job;
    });
    ASSERT_EQ(related.size(), events.size());
    std::vector<std::string> texts;
    for (const data::DataEvent& event : related) {
      texts.push_back(*event.attributes().find("event.relatedTo"));
    }
    EXPECT_EQ(texts, c.related);
    EXPECT_EQ(asked, 1);
    // Only "event.relatedTo" changes; the build stage is the same event.
    EXPECT_EQ(related[3], stage);
    EXPECT_EQ(related[1].id(), events[1].id());
    EXPECT_EQ(*related[1].attributes().find("note.title"), "b");
  }

  // With nothing to rewrite the job name is never asked for (a CI context may fail on it).
  int asked = 0;
  // The return type has to be written out: the body only throws, so it would be deduced as void
  // and would not fit the callback.
  relateToModuleAndJob({stage}, web, [&]() -> std::optional<std::string> {
    ++asked;
    throw std::runtime_error("env 'OSTREVANE_GITHUB_JOB_NAME' is required");
  });
  EXPECT_EQ(asked, 0);
}

}  // namespace
}  // namespace ostrevane::cli::commands

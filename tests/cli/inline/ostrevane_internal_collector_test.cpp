#include "cli/inline/ostrevane_internal_collector.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "adapter/production_randoms.hpp"
#include "cli/parser/word_splitter.hpp"
#include "data/data_event_id.hpp"
#include "port/ostrevane_randoms.hpp"
#include "support/run_context_builder.hpp"

namespace ostrevane::cli::in_line {
namespace {

using cli::testing::FixedClock;

// An event as "type: key=value, key=value" in attribute order, without "event.relatedTo",
// which every in-line event must hold as the caller's id (checked separately).
std::string describe(const data::DataEvent& event) {
  std::string text(event.type().value());
  text += ":";
  for (const auto& [key, value] : event.attributes()) {
    if (key != "event.relatedTo") {
      text += " " + key + "=" + value;
    }
  }
  return text;
}

// The report of one bad line, as printed.
std::string report(const std::string& line, const std::string& message) {
  return "Invalid ostrevane line \n   " + line + "\nError:\n   " + message + "\n   \n";
}

class InternalCollectorTest : public ::testing::Test {
 protected:
  struct Collected {
    std::vector<std::string> events;
    std::string out;
  };

  Collected collect(const std::string& text) {
    std::ostringstream out;
    OstrevaneInternalCollector collector(clock, randoms, out);
    const std::vector<data::DataEvent> events = collector.collect(relatedTo, text);
    Collected collected{{}, out.str()};
    for (const data::DataEvent& event : events) {
      collected.events.push_back(describe(event));
      const std::string* related = event.attributes().find("event.relatedTo");
      EXPECT_TRUE(related != nullptr && *related == relatedTo.toString()) << describe(event);
      EXPECT_EQ(event.timestamp(), clock.millis());
      EXPECT_EQ(event.status(), data::DataEventStatus::successful);
    }
    return collected;
  }

  FixedClock clock;
  adapter::ProductionRandoms randoms;
  const data::DataEventId relatedTo = port::random(data::DataEventId::factory(), randoms);
};

TEST_F(InternalCollectorTest, RunsCommandLinesAndReportsBadOnes) {
  const std::string metricA = "metric: metric.name=a metric.value=1.0";
  const std::string invalidChoice =
      "invalid choice: bad. (choose from note, tip, important, warning, caution)";
  struct Case {
    std::string name;
    std::string text;
    std::vector<std::string> events;
    std::string out;
  };
  const Case cases[] = {
      {"empty text", "", {}, ""},
      {"no command lines", "compiling\nall good\n", {}, ""},
      {"good", "##ostrevane metric --name a --value 1", {metricA}, ""},
      {"no blank after the prefix", "##ostrevanemetric --name a --value 1", {metricA}, ""},
      {"rest trimmed", "##ostrevane \u00A0metric --name a --value 1\t ", {metricA}, ""},
      {"bad choice",
       "##ostrevane alert --type bad --text x",
       {},
       report("##ostrevane alert --type bad --text x", invalidChoice)},
      {"comment", "##ostrevane metric --name a --value 1 # done", {metricA}, ""},
      {"comment inside a word takes the value",
       "##ostrevane alert --type note --text #1",
       {},
       report("##ostrevane alert --type note --text #1", "null")},
      {"quotes",
       "##ostrevane alert --type note --text 'Build is slow'",
       {"alert: alert.severity=note alert.text=Build is slow"},
       ""},
      {"unclosed quote",
       "##ostrevane alert --type note --text 'Build",
       {},
       report("##ostrevane alert --type note --text 'Build", "unclosed quote")},
      // Lines are split first, so a trailing backslash never continues onto the next line.
      {"no continuation across lines",
       "##ostrevane alert --type note --text a\\\n--text b",
       {},
       report("##ostrevane alert --type note --text a\\", "file ends with \\")},
      {"backslashes",
       "##ostrevane alert --type tip --text \"a\\\\nb\\ c\"",
       {"alert: alert.severity=tip alert.text=a\nb c"},
       ""},
      {"CR LF and CR",
       "build ok\r\n##ostrevane metric --name a --value 1\r\nx\r##ostrevane metric --name b "
       "--value 2\r\n",
       {metricA, "metric: metric.name=b metric.value=2.0"},
       ""},
      {"two subcommands on one line",
       "##ostrevane metric --name a --value 1 alert --type note --text x",
       {},
       report("##ostrevane metric --name a --value 1 alert --type note --text x", "null")},
      {"prefix in other case or indented",
       "##OSTREVANE metric --name a --value 1\n  ##ostrevane metric --name a --value 1\n"
       "\t##ostrevane metric --name a --value 1",
       {},
       ""},
      {"@name is a literal word",
       "##ostrevane link --label @x --url @@y",
       {"link: link.label=@x link.url=@@y"},
       ""},
      {"middle line bad",
       "##ostrevane metric --name a --value 1\n##ostrevane metric --name b --value 1,5\n"
       "##ostrevane link --label docs --url https://example.test/d --group g",
       {metricA, "link: link.label=docs link.url=https://example.test/d link.group=g"},
       report("##ostrevane metric --name b --value 1,5",
              "1,5 is not a valid floating point value")},
      {"a path that begins with //",
       "##ostrevane link --label a --url https:////h",
       {"link: link.label=a link.url=https:////h"},
       ""},
      {"options do not carry over to the next line",
       "##ostrevane link --label a --url https://a.test --group g\n"
       "##ostrevane link --label b --url https://b.test",
       {"link: link.label=a link.url=https://a.test link.group=g",
        "link: link.label=b link.url=https://b.test"},
       ""},
      {"the last of a repeated option wins",
       "##ostrevane metric --name a --value 5 --value=1",
       {metricA},
       ""},
      {"indented root", "  ##ostrevane", {}, ""},
      {"root only", "##ostrevane   ", {}, report("##ostrevane", "null")},
      {"root and a comment", "##ostrevane # nothing", {}, report("##ostrevane # nothing", "null")},
      {"help", "##ostrevane metric --help", {}, report("##ostrevane metric --help", "null")},
      {"unknown subcommand", "##ostrevane gauge", {}, report("##ostrevane gauge", "null")},
      {"unknown option",
       "##ostrevane alert --type note --text x --colour red",
       {},
       report("##ostrevane alert --type note --text x --colour red", "null")},
      {"missing option",
       "##ostrevane metric --name a",
       {},
       report("##ostrevane metric --name a", "null")},
      {"two problems in one command",
       "##ostrevane alert --type bad",
       {},
       report("##ostrevane alert --type bad", "null")},
      {"NaN fails when the event is built",
       "##ostrevane metric --name a --value NaN",
       {},
       report("##ostrevane metric --name a --value NaN",
              "Character N is neither a decimal digit number, decimal point, nor \"e\" notation "
              "exponential mark.")},
      {"URI",
       "##ostrevane link --label a --url https://h:99999999999/",
       {},
       report("##ostrevane link --label a --url https://h:99999999999/",
              "Invalid authority: h:99999999999")},
      {"empty value",
       "##ostrevane alert --type '' --text x",
       {},
       report("##ostrevane alert --type '' --text x",
              "invalid choice: . (choose from note, tip, important, warning, caution)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Collected collected = collect(c.text);
    EXPECT_EQ(collected.events, c.events);
    EXPECT_EQ(collected.out, c.out);
  }
}

TEST_F(InternalCollectorTest, GivesEveryEventItsOwnId) {
  std::ostringstream out;
  OstrevaneInternalCollector collector(clock, randoms, out);
  const std::vector<data::DataEvent> events = collector.collect(
      relatedTo, "##ostrevane metric --name a --value 1\n##ostrevane metric --name a --value 1");
  ASSERT_EQ(events.size(), 2U);
  EXPECT_NE(events[0].id(), events[1].id());
  EXPECT_NE(events[0].id(), relatedTo);
}

TEST(InvalidLineReportTest, StripsTheMarginOfTheMessagesFurtherLines) {
  EXPECT_EQ(invalidLineReport("##ostrevane x", "first\n   | second\r\nthird|\n|"),
            "Invalid ostrevane line \n   ##ostrevane x\nError:\n   first\n second\nthird|\n\n   ");
}

TEST(ParseAndRunTest, TheLineFormContinuesLinesAndFailsWithoutReporting) {
  FixedClock clock;
  adapter::ProductionRandoms randoms;
  const auto root = OstrevaneInternalCommands(port::random(data::DataEventId::factory(), randoms),
                                              clock, randoms);
  const std::vector<data::DataEvent> events =
      parseAndRun(*root, "metric --name a \\\n    --value 2");
  ASSERT_EQ(events.size(), 1U);
  EXPECT_EQ(describe(events[0]), "metric: metric.name=a metric.value=2.0");
  EXPECT_THROW(parseAndRun(*root, "metric --name 'a"), parser::WordSplitError);
}

}  // namespace
}  // namespace ostrevane::cli::in_line

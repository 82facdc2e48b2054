/*
 * Checks which events the JUnit parser makes from small reports written in the tests, and with
 * which times, durations, statuses, messages, names and attachments. Many tests pass a string to
 * the fixture's parse() and look at the result by position, because the order matters: the cases
 * of a suite, then its classes, then events made from inline commands, and last the event that
 * carries the suite's output. Later tests build a parser with their own command handler, or call
 * streamTestResults with their own input and sink, to see when events leave the parser and how a
 * throwing sink ends the parse.
 */
#include "cli/collectors/tests/junit/junit_test_result_parser.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cli/collectors/tests/junit/junit_parser_fixture.hpp"
#include "data/builders/test_result.hpp"
#include "support/temp_dir.hpp"

namespace ostrevane::cli::collectors::junit::testing {
namespace {

using data::DataEvent;
using data::DataEventStatus;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The suite's time of 2.0 differs from the 1.5 + 0.25 of its cases on purpose: 2000 ms shows that
// the attribute was used, 1750 ms that the cases were added up. The timestamp stands on the root,
// so the suite has to take it from there. The text starts right behind the opening bracket because
// an XML declaration may have nothing before it.
const std::string kCalcReport = R"(<?xml version="1.0" encoding="UTF-8"?>
<testsuites name="all" timestamp="2024-03-01T12:00:00">
  <testsuite name="Calc" time="2.0">
    <testcase name="adds" classname="CalcTest" time="1.5"/>
    <testcase name="divides" classname="CalcTest" time="0.25">
      <failure message="boom" type="ArithmeticError">trace</failure>
    </testcase>
    <system-out>hello</system-out>
  </testsuite>
</testsuites>
)";

// Follows one report through all of its events. The durations trace back to it: adds starts at
// noon and runs 1500 ms, divides starts 1500 ms later and runs 250, the class lasts 1750 and the
// suite its stated 2000.
TEST_F(JUnitParserTest, MakesCaseClassAndSuiteEventsWithTheirValuesInOrder) {
  const std::vector<DataEvent> events = parse(kCalcReport);
  ASSERT_EQ(events.size(), 4u);

  const DataEvent& adds = events[0];
  EXPECT_EQ(adds.type().toString(), "test-result");
  EXPECT_EQ(adds.timestamp(), kMarch1Noon);
  EXPECT_EQ(adds.status(), DataEventStatus::successful);
  EXPECT_FALSE(adds.attachments().has_value());
  // Listing all attributes in order also catches one too many, such as a test.message on a
  // successful case.
  std::vector<std::string> keys;
  for (const auto& entry : adds.attributes()) keys.push_back(entry.key + "=" + entry.value);
  EXPECT_THAT(keys, ElementsAre("event.duration=1500", "event.relatedTo=CalcTest",
                                "test.category=test-case", "test.name=adds", "test.class=CalcTest",
                                "test.suite=all - Calc"));

  const DataEvent& divides = events[1];
  EXPECT_EQ(divides.timestamp(), kMarch1Noon + 1500);
  EXPECT_EQ(divides.status(), DataEventStatus::failed);
  EXPECT_EQ(attr(divides, "event.duration"), "250");
  // The message has the form "message (type)", then a newline and the text of the failure element.
  EXPECT_EQ(attr(divides, "test.message"), "boom (ArithmeticError)\ntrace");

  const DataEvent& testClass = events[2];
  EXPECT_EQ(category(testClass), "test-class");
  EXPECT_EQ(testClass.timestamp(), kMarch1Noon);
  EXPECT_EQ(testClass.status(), DataEventStatus::failed);
  EXPECT_EQ(attr(testClass, "event.duration"), "1750");
  EXPECT_EQ(attr(testClass, "test.name"), "");
  EXPECT_EQ(attr(testClass, "test.class"), "CalcTest");
  // The links go up by name: a case refers to its class, a class to its suite, and the suite event
  // to its own suite name.
  EXPECT_EQ(attr(testClass, "event.relatedTo"), "all - Calc");
  // The class is failed because of its case, but the message stays on the case.
  EXPECT_EQ(attr(testClass, "test.message"), "<absent>");

  const DataEvent& suite = events[3];
  EXPECT_EQ(category(suite), "test-suite");
  EXPECT_EQ(suite.timestamp(), kMarch1Noon);
  EXPECT_EQ(suite.status(), DataEventStatus::failed);
  EXPECT_EQ(attr(suite, "event.duration"), "2000");
  EXPECT_EQ(attr(suite, "test.name"), "");
  EXPECT_EQ(attr(suite, "test.class"), "");
  EXPECT_EQ(attr(suite, "test.suite"), "all - Calc");
  EXPECT_EQ(attr(suite, "event.relatedTo"), "all - Calc");
  ASSERT_TRUE(suite.attachments().has_value());
  ASSERT_EQ(suite.attachments()->size(), 1u);
  const data::DataEventAttachment& attachment = suite.attachments()->front();
  EXPECT_EQ(attachment.name, "system-out.txt");
  EXPECT_EQ(attachment.contentType, "text/plain");
  // The file name starts with the id of the event that carries it, so the outputs of several
  // suites can share one directory. The path must be absolute, whatever form the directory was
  // given in.
  EXPECT_EQ(
      std::filesystem::path(attachment.path),
      std::filesystem::absolute(attachments.path() / (suite.id().toString() + "-system-out.txt")));
  EXPECT_EQ(ostrevane::testing::readFile(attachment.path), "hello");
  EXPECT_THAT(stderrText(), IsEmpty());

  // Every event has its own id.
  for (std::size_t i = 0; i < events.size(); ++i) {
    // Compares each pair once, as j starts behind i.
    for (std::size_t j = i + 1; j < events.size(); ++j) {
      EXPECT_NE(events[i].id(), events[j].id());
    }
  }
}

TEST_F(JUnitParserTest, SuiteDurationIsItsTimeElseTheSumOfItsCases) {
  // Takes the whole attribute with its leading blank, so that "" gives a suite without one. The
  // cases add up to 1500 + 250 + 0 ms, the third having no time.
  const auto suiteDuration = [&](const std::string& timeAttribute) {
    const std::string xml = "<testsuite name='S'" + timeAttribute +
                            "><testcase classname='C' time='1.5'/><testcase classname='C' "
                            "time='0.25'/><testcase classname='C'/></testsuite>";
    const std::vector<DataEvent> events = parse(xml);
    return attr(events.back(), "event.duration");
  };
  EXPECT_EQ(suiteDuration(""), "1750");
  EXPECT_EQ(suiteDuration(" time='2.5'"), "2500");
  // A comma is no decimal point, so "1,5" is not read as 1 or as 1.5; the sum of the cases is
  // used, as for an empty value.
  EXPECT_EQ(suiteDuration(" time='1,5'"), "1750");
  EXPECT_EQ(suiteDuration(" time=''"), "1750");
}

// The cases of A and B alternate, which separates the two sums: the suite's clock runs on through
// both classes, while each class adds up its own cases. "1.005" needs care, since 1.005 * 1000 is
// slightly below 1005 in a double and cutting it off would give 1004.
TEST_F(JUnitParserTest, CaseTimestampsAdvanceByTheDurationsOfEarlierCases) {
  const std::vector<DataEvent> events = parse(
      "<testsuite name='S' timestamp='2024-03-01T12:00:00'>"
      "<testcase name='a' classname='A' time='1.005'/>"
      "<testcase name='b' classname='B'/>"
      "<testcase name='c' classname='A' time='1.5s'/>"
      "<testcase name='d' classname='B' time='4.35'/>"
      "<testcase name='e' classname='A'/></testsuite>");
  ASSERT_EQ(events.size(), 8u);
  EXPECT_EQ(events[0].timestamp(), kMarch1Noon);
  EXPECT_EQ(attr(events[0], "event.duration"), "1005");
  EXPECT_EQ(events[1].timestamp(), kMarch1Noon + 1005);
  EXPECT_EQ(events[2].timestamp(), kMarch1Noon + 1005);  // b had no time
  EXPECT_EQ(attr(events[2], "event.duration"), "0");     // "1.5s" is not a number
  EXPECT_EQ(events[3].timestamp(), kMarch1Noon + 1005);
  EXPECT_EQ(attr(events[3], "event.duration"), "4350");
  // 1005 ms for a, nothing for b and c, and 4350 ms for d.
  EXPECT_EQ(events[4].timestamp(), kMarch1Noon + 5355);
  // Classes in the order of their first case, stamped with it.
  EXPECT_EQ(attr(events[5], "test.class"), "A");
  EXPECT_EQ(events[5].timestamp(), kMarch1Noon);
  EXPECT_EQ(attr(events[5], "event.duration"), "1005");
  EXPECT_EQ(attr(events[6], "test.class"), "B");
  // B starts with its first case b, 1005 ms after noon, and not at the start of the suite.
  EXPECT_EQ(events[6].timestamp(), kMarch1Noon + 1005);
  EXPECT_EQ(attr(events[6], "event.duration"), "4350");
  EXPECT_EQ(category(events[7]), "test-suite");
  // The suite has no time of its own, so it lasts as long as its cases: 1005 + 4350 ms.
  EXPECT_EQ(attr(events[7], "event.duration"), "5355");
}

// The content of one testcase element and what must come of it. A message of nullptr and one of ""
// are different results: the first means no test.message at all, the second a failure that had
// nothing to say.
struct StatusCase {
  const char* name;
  const char* caseBody;
  DataEventStatus status;
  const char* message;  // nullptr: absent
};

class CaseStatusTest : public JUnitParserTest, public ::testing::WithParamInterface<StatusCase> {};

// Puts the content into one case of one class, so that the event looked at is the first of three:
// case, class and suite.
TEST_P(CaseStatusTest, FailureThenErrorThenSkipped) {
  const StatusCase& c = GetParam();
  const std::vector<DataEvent> events =
      parse(std::string("<testsuite name='S'><testcase name='t' classname='C'>") + c.caseBody +
            "</testcase></testsuite>");
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].status(), c.status);
  // nullptr is turned into the text attr() gives for a missing attribute; a std::string cannot be
  // compared with a null pointer.
  EXPECT_EQ(attr(events[0], "test.message"), c.message == nullptr ? "<absent>" : c.message);
}

// A failure wins over an error, even one standing before it, and either wins over skipped. The
// text follows from the parts present: "m " has no type after its blank, "(IOError)\ndisk" has no
// message, and "one" has neither and so no first line. The body is not trimmed: blanks, "a", "b",
// the CDATA "<c>", "&" and the newline join up, without the comment.
INSTANTIATE_TEST_SUITE_P(
    Statuses, CaseStatusTest,
    ::testing::Values(
        StatusCase{"none", "", DataEventStatus::successful, nullptr},
        StatusCase{"skipped", "<skipped message='later'/>", DataEventStatus::skipped, nullptr},
        StatusCase{"skippedAndFailure", "<skipped/><failure message='m'/>", DataEventStatus::failed,
                   "m "},
        StatusCase{"errorOnly", "<error type='IOError'>disk</error>", DataEventStatus::failed,
                   "(IOError)\ndisk"},
        StatusCase{"errorThenFailure",
                   "<error message='e'>E</error><failure message='f'>F</failure>",
                   DataEventStatus::failed, "f \nF"},
        StatusCase{"firstFailureOnly", "<failure>one</failure><failure>two</failure>",
                   DataEventStatus::failed, "one"},
        StatusCase{"failureAllBlank", "<failure message=' ' type=''>\n  </failure>",
                   DataEventStatus::failed, ""},
        StatusCase{"failureAtDepth", "<x><failure message='deep'/></x>", DataEventStatus::failed,
                   "deep "},
        StatusCase{"bodyUntrimmedWithCdataAtDepth",
                   "<failure message='m'>  a<b>b<![CDATA[<c>]]></b><!-- no -->&amp;\n</failure>",
                   DataEventStatus::failed, "m \n  ab<c>&\n"}),
    [](const auto& param) { return std::string(param.param.name); });

// The cases of one suite and the status that must follow from them for the class and for the
// suite.
struct AggregateCase {
  const char* name;
  const char* cases;
  DataEventStatus status;
};

class AggregateStatusTest : public JUnitParserTest,
                            public ::testing::WithParamInterface<AggregateCase> {};

// The rows use a single class C, so class and suite cover the same cases and must come to the same
// status.
TEST_P(AggregateStatusTest, ClassAndSuiteFollowTheSameRule) {
  const std::vector<DataEvent> events =
      parse(std::string("<testsuite name='S'>") + GetParam().cases + "</testsuite>");
  ASSERT_GE(events.size(), 1u);
  const DataEvent& suite = events.back();
  EXPECT_EQ(category(suite), "test-suite");
  EXPECT_EQ(suite.status(), GetParam().status);
  // A suite without cases has no class event, so there is nothing before the suite event to look
  // at. Otherwise the only class stands right before it.
  if (events.size() >= 2) {
    const DataEvent& testClass = events[events.size() - 2];
    EXPECT_EQ(category(testClass), "test-class");
    EXPECT_EQ(testClass.status(), GetParam().status);
  }
}

// One failed case is enough for failed. Skipped needs at least one case and all of them skipped,
// so a single successful case turns the result to successful, and so does having no cases.
INSTANTIATE_TEST_SUITE_P(
    Aggregates, AggregateStatusTest,
    ::testing::Values(
        AggregateCase{"noCases", "", DataEventStatus::successful},
        AggregateCase{"skippedAndSuccessful",
                      "<testcase classname='C'><skipped/></testcase><testcase classname='C'/>",
                      DataEventStatus::successful},
        AggregateCase{"onlySkipped",
                      "<testcase classname='C'><skipped/></testcase>"
                      "<testcase classname='C'><skipped/></testcase>",
                      DataEventStatus::skipped},
        AggregateCase{"anyFailed",
                      "<testcase classname='C'/><testcase classname='C'><skipped/></testcase>"
                      "<testcase classname='C'><error/></testcase>",
                      DataEventStatus::failed}),
    [](const auto& param) { return std::string(param.param.name); });

// "3." counts as a number although no digit follows the point, and gives 3000 ms. With no
// timestamp in the report, the event is stamped with the creation time.
TEST_F(JUnitParserTest, SuiteWithoutCasesGivesOnlyASuiteEvent) {
  const std::vector<DataEvent> events = parse("<testsuite name='S' time='3.'/>");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(category(events[0]), "test-suite");
  EXPECT_EQ(events[0].status(), DataEventStatus::successful);
  EXPECT_EQ(attr(events[0], "event.duration"), "3000");
  EXPECT_EQ(events[0].timestamp(), kCreationTime);
}

// Root and suite each give their name, or their id when the name is blank, and the parts are
// joined by " - ". In the third row the root's blank name gives way to the id I, while the suite's
// id x is not used because its name S is there. Blank decides only whether a part counts: " padded
// " keeps its blanks.
TEST_F(JUnitParserTest, SuiteNamesJoinRootAndSuiteLeavingBlankPartsOut) {
  struct Case {
    const char* xml;
    const char* suite;
  };
  const Case cases[] = {
      {"<testsuites name='R'><testsuite name=' '/></testsuites>", "R"},
      {"<testsuites name='R'><testsuite id='7'/></testsuites>", "R - 7"},
      {"<testsuites name='  ' id='I'><testsuite name='S' id='x'/></testsuites>", "I - S"},
      {"<testsuite id='only-id'/>", "only-id"},
      {"<testsuite name='   '/>", ""},
      {"<testsuite/>", ""},
      {"<testsuites><testsuite name=' padded '/></testsuites>", " padded "},
      // The first "testsuites" anywhere is the root, even after a suite.
      {"<r><testsuite name='A'/><testsuites name='Late'/></r>", "Late - A"},
      {"<testsuites name='First'><testsuites name='Second'><testsuite name='S'/></testsuites>"
       "</testsuites>",
       "First - S"},
  };
  for (const Case& c : cases) {
    const std::vector<DataEvent> events = parse(c.xml);
    // The suites have no cases, so a single event is expected. In the last row this also shows
    // that the inner testsuites element is not taken for a suite.
    ASSERT_EQ(events.size(), 1u) << c.xml;
    EXPECT_EQ(attr(events[0], "test.suite"), c.suite) << c.xml;
  }
}

// Just the form "2024-03-01T12:00:00" is accepted. A fraction, a Z or a blank in place of the T
// makes the value unusable, and the next source is asked instead of reading part of it. The first
// row shows that the suite's own value goes before the root's.
TEST_F(JUnitParserTest, TimestampFallsBackFromSuiteToRootToCreationTime) {
  struct Case {
    const char* root;
    const char* suite;
    std::int64_t expected;
  };
  const Case cases[] = {
      {"2020-01-01T00:00:00", "2024-03-01T12:00:00", kMarch1Noon},
      {"2024-03-01T12:00:00", "", kMarch1Noon},
      {"2024-03-01T12:00:00", "2024-03-01T12:00:00.5", kMarch1Noon},
      {"2024-03-01T12:00:00", "2024-03-01T12:00:00Z", kMarch1Noon},
      {"2024-03-01T12:00:00Z", "2024-03-01 12:00:00", kCreationTime},
      {"", "", kCreationTime},
  };
  for (const Case& c : cases) {
    const std::string xml = std::string("<testsuites timestamp='") + c.root +
                            "'><testsuite name='S' timestamp='" + c.suite +
                            "'><testcase classname='C'/></testsuite></testsuites>";
    const std::vector<DataEvent> events = parse(xml);
    ASSERT_EQ(events.size(), 3u) << xml;
    // The case has no time, so the case, the class and the suite share one timestamp.
    for (const DataEvent& event : events) EXPECT_EQ(event.timestamp(), c.expected) << xml;
  }
}

// The class name is compared with the joined suite name. There is no root here, so that name is
// just CalcTest and matches; behind a named root, as in GoogleTest's reports, it would be
// "AllTests - CalcTest" and the suite would get its own event.
TEST_F(JUnitParserTest, ClassNamedLikeTheSuiteStandsForTheSuite) {
  const std::vector<DataEvent> events = parse(
      "<testsuite name='CalcTest'>"
      "<testcase name='a' classname='CalcTest'/><testcase name='b' classname='Other'/>"
      "<system-out>out</system-out><system-err>err</system-err></testsuite>");
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(attr(events[0], "test.name"), "a");
  EXPECT_EQ(attr(events[1], "test.name"), "b");
  // No suite event; no class refers to the suite; the own class is moved last with the output.
  EXPECT_EQ(attr(events[2], "test.class"), "Other");
  EXPECT_EQ(attr(events[2], "event.relatedTo"), "<absent>");
  EXPECT_FALSE(events[2].attachments().has_value());
  const DataEvent& own = events[3];
  EXPECT_EQ(category(own), "test-class");
  // This class had the first case, so without the move it would stand before Other.
  EXPECT_EQ(attr(own, "test.class"), "CalcTest");
  EXPECT_EQ(attr(own, "event.relatedTo"), "<absent>");
  ASSERT_TRUE(own.attachments().has_value());
  ASSERT_EQ(own.attachments()->size(), 2u);
  EXPECT_EQ((*own.attachments())[0].name, "system-out.txt");
  EXPECT_EQ((*own.attachments())[1].name, "system-err.txt");
  EXPECT_EQ(ostrevane::testing::readFile((*own.attachments())[1].path), "err");
}

// A missing class name and a missing suite name both come to "", and the two are equal, so the
// rule for a class named like its suite applies. The case refers to the empty class name, while
// the class has no reference at all.
TEST_F(JUnitParserTest, CasesWithoutClassNameCountAsNamedLikeAnUnnamedSuite) {
  const std::vector<DataEvent> events =
      parse("<testsuite><testcase name='a'/><system-out>x</system-out></testsuite>");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(attr(events[0], "test.class"), "");
  EXPECT_EQ(attr(events[0], "event.relatedTo"), "");
  EXPECT_EQ(category(events[1]), "test-class");
  EXPECT_EQ(attr(events[1], "event.relatedTo"), "<absent>");
  EXPECT_TRUE(events[1].attachments().has_value());
}

// Mended: a second suite of the same name keeps its output on its own class event.
TEST_F(JUnitParserTest, SecondSuiteOfTheSameNamePutsItsOutputOnItsOwnClass) {
  // Both suites have a class called CalcTest, so the class that takes the output must be looked
  // for among the events of the current suite. Found by name over the whole report, it would be
  // the first one both times.
  const std::vector<DataEvent> events = parse(
      "<testsuites>"
      "<testsuite name='CalcTest'><testcase classname='CalcTest'/><system-out>first</system-out>"
      "</testsuite>"
      "<testsuite name='CalcTest'><testcase classname='CalcTest'/><system-out>second</system-out>"
      "</testsuite></testsuites>");
  // Each suite gives a case and then its class, which puts the classes at 1 and 3.
  ASSERT_EQ(events.size(), 4u);
  ASSERT_TRUE(events[1].attachments().has_value());
  ASSERT_TRUE(events[3].attachments().has_value());
  EXPECT_NE(events[1].id(), events[3].id());
  EXPECT_EQ(ostrevane::testing::readFile(events[1].attachments()->front().path), "first");
  EXPECT_EQ(ostrevane::testing::readFile(events[3].attachments()->front().path), "second");
}

// The no-break space U+00A0 counts as blank here just like the tab and the newline.
TEST_F(JUnitParserTest, BlankOutputMakesNoAttachmentAndLeavesTheOrder) {
  const std::vector<DataEvent> events = parse(
      "<testsuite name='S'><system-out> \n\t </system-out><system-err>\u00a0</system-err>"
      "<testcase classname='C'/></testsuite>");
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(category(events[2]), "test-suite");
  EXPECT_FALSE(events[2].attachments().has_value());
  // Not just the attachment is missing: no file may be left behind for the blank output.
  EXPECT_TRUE(std::filesystem::is_empty(attachments.path()));
}

// The output of the case comes first in the document and is taken for the suite, so the suite's
// own "later" is passed over. Text of inner elements is joined in order, which makes "err" from
// "e" and "rr".
TEST_F(JUnitParserTest, OutputIsTheFirstOfItsKindInsideTheSuiteAtAnyDepthUntrimmed) {
  const std::vector<DataEvent> events = parse(
      "<testsuite name='S'><testcase classname='C'><system-out>  in case <![CDATA[<&>]]>\n"
      "</system-out></testcase><system-out>later</system-out>"
      "<system-err><x>e</x>rr</system-err></testsuite>");
  ASSERT_EQ(events.size(), 3u);
  ASSERT_TRUE(events[2].attachments().has_value());
  ASSERT_EQ(events[2].attachments()->size(), 2u);
  EXPECT_EQ(ostrevane::testing::readFile((*events[2].attachments())[0].path), "  in case <&>\n");
  EXPECT_EQ(ostrevane::testing::readFile((*events[2].attachments())[1].path), "err");
}

// The one attachment keeps the name of its kind, and no empty system-out.txt is put in front of
// it.
TEST_F(JUnitParserTest, OnlySystemErrGivesAnAttachment) {
  const std::vector<DataEvent> events =
      parse("<testsuite name='S'><system-err>oops</system-err></testsuite>");
  ASSERT_EQ(events.size(), 1u);
  ASSERT_TRUE(events[0].attachments().has_value());
  ASSERT_EQ(events[0].attachments()->size(), 1u);
  EXPECT_EQ(events[0].attachments()->front().name, "system-err.txt");
}

// Kept as designed: the outer suite counts the inner suite's cases, and takes the inner
// suite's system-out when that comes first.
TEST_F(JUnitParserTest, NestedSuiteCountsItsCasesInTheOuterSuiteToo) {
  // The outer suite has three cases, o1, i1 and o2, and the inner one has i1 again, so the two
  // suites make nine events from three testcase elements.
  const std::vector<DataEvent> events = parse(
      "<testsuites name='R'><testsuite name='Outer'>"
      "<testcase name='o1' classname='O'/>"
      "<testsuite name='Inner'><testcase name='i1' classname='I' time='1'/>"
      "<system-out>inner out</system-out></testsuite>"
      "<testcase name='o2' classname='O'/></testsuite></testsuites>");
  std::vector<std::string> summary;
  for (const DataEvent& event : events) {
    summary.push_back(category(event) + " " + attr(event, "test.name") + "|" +
                      attr(event, "test.class") + "|" + attr(event, "test.suite") +
                      (event.attachments() ? " +out" : ""));
  }
  // The inner suite ends first in the document, yet its events follow those of the outer one:
  // suites go by where they start. Each keeps the root's name alone in front of its own, so it is
  // "R - Inner" without "Outer".
  EXPECT_THAT(summary, ElementsAre("test-case o1|O|R - Outer", "test-case i1|I|R - Outer",
                                   "test-case o2|O|R - Outer", "test-class |O|R - Outer",
                                   "test-class |I|R - Outer", "test-suite ||R - Outer +out",
                                   "test-case i1|I|R - Inner", "test-class |I|R - Inner",
                                   "test-suite ||R - Inner +out"));
  // The inner case counts in the outer suite's clock as well: its 1 second lies between o1, which
  // has no time, and o2.
  EXPECT_EQ(events[2].timestamp(), events[0].timestamp() + 1000);
}

// Of the three suite-like elements only S counts. The unprefixed testcase X inside the prefixed
// one belongs to no suite and gives nothing. In S, j:name, j:time, j:failure and j:skipped are
// passed over, so the name stays S, the duration is 1000 ms and not 9000, and the case is
// successful.
TEST_F(JUnitParserTest, NamesAreMatchedExactlyWithoutNamespaces) {
  // Prefixed or differently cased names are other elements; an unprefixed element in a
  // default namespace still matches.
  const std::vector<DataEvent> events = parse(
      "<testsuites xmlns:j='urn:j'>"
      "<j:testsuite name='prefixed'><testcase classname='X'/></j:testsuite>"
      "<TestSuite name='cased'/>"
      "<testsuite xmlns='urn:d' name='S' j:name='other'>"
      "<j:testcase classname='no'/><testcase classname='C' j:time='9' time='1'>"
      "<j:failure/><j:skipped/></testcase></testsuite></testsuites>");
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(attr(events[0], "test.suite"), "S");
  EXPECT_EQ(attr(events[0], "test.class"), "C");
  EXPECT_EQ(attr(events[0], "event.duration"), "1000");
  EXPECT_EQ(events[0].status(), DataEventStatus::successful);
}

// A prefix without a declaration breaks the namespace rules but not those of XML itself, so the
// report stays readable and the suite behind it still counts.
TEST_F(JUnitParserTest, UndeclaredPrefixesAreOnlyOtherNames) {
  const std::vector<DataEvent> events =
      parse("<testsuites><j:testsuite name='x'/><testsuite name='S'/></testsuites>");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(attr(events[0], "test.suite"), "S");
}

// Cases count inside a suite and nowhere else. The report is well formed, so having nothing to
// give is no reason for a line on standard error.
TEST_F(JUnitParserTest, DocumentWithoutSuitesGivesNoEventsEvenWithCases) {
  EXPECT_THAT(parse("<testsuites><testcase name='a' classname='C'/></testsuites>"), IsEmpty());
  EXPECT_THAT(stderrText(), IsEmpty());
}

// Whatever the encoding of the report, the values in the events are UTF-8. The Latin-1 literal is
// split before the "e" because a hex escape takes all hex digits that follow, and \xdfe would be a
// single, too large character.
TEST_F(JUnitParserTest, DecodesByTheDocumentsOwnDeclarationOrByteOrderMark) {
  // "Grüße" in ISO-8859-1 by declaration, and in UTF-16LE with a byte-order mark.
  const std::string latin1 =
      "<?xml version='1.0' encoding='ISO-8859-1'?><testsuite name='Gr\xfc\xdf"
      "e'/>";
  std::vector<DataEvent> events = parse(latin1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(attr(events[0], "test.suite"), "Gr\u00fc\u00dfe");

  const std::u16string text = u"<testsuite name='Gr\u00fc\u00dfe'/>";
  // The bytes FF FE announce UTF-16 with the low byte first, the order in which the loop writes
  // each unit. The characters used here are all below U+0100, so every second byte is zero and the
  // report cannot be handled as a zero-terminated string.
  std::string utf16 = "\xff\xfe";
  for (const char16_t unit : text) {
    utf16 += static_cast<char>(unit & 0xff);
    utf16 += static_cast<char>(unit >> 8);
  }
  events = parse(utf16);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(attr(events[0], "test.suite"), "Gr\u00fc\u00dfe");

  // EF BB BF is the byte-order mark of UTF-8. It must be skipped and not be taken for text before
  // the root element.
  events = parse("\xef\xbb\xbf<testsuite name='\xe2\x9c\x93'/>");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(attr(events[0], "test.suite"), "\u2713");
}

// The limits on entity expansion must leave ordinary use alone, nested and repeated references
// included. &#38;#38; becomes &#38; when amp2 is declared and a plain & when it is used, so the
// name ends in "& &!". The ATTLIST gives the case a class name that its element does not have.
TEST_F(JUnitParserTest, ExpandsTheDocumentsOwnEntitiesInTextAndAttributes) {
  const std::vector<DataEvent> events = parse(
      "<!DOCTYPE testsuite [<!ENTITY who 'World'><!ENTITY greeting 'Hello &who;'>"
      "<!ENTITY amp2 '&#38;#38;'><!ATTLIST testcase classname CDATA 'Defaulted'>]>"
      "<testsuite name='&greeting; &amp; &amp2;!'><testcase name='t'/>"
      "<system-out>&greeting;, twice: &greeting;</system-out></testsuite>");
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(attr(events[0], "test.suite"), "Hello World & &!");
  EXPECT_EQ(attr(events[0], "test.class"), "Defaulted");
  ASSERT_TRUE(events[2].attachments().has_value());
  EXPECT_EQ(ostrevane::testing::readFile(events[2].attachments()->front().path),
            "Hello World, twice: Hello World");
}

// What the command handler was called with. It holds copies, as the string_view that the handler
// gets does not own its text.
struct HookCall {
  std::string relatedTo;
  std::string systemOut;
};

// Builds a parser with its own command handler, which records each call and returns events as a
// real one would. This shows which text the handler gets, which event it is told to refer to, and
// where its events go.
TEST_F(JUnitParserTest, RunsInlineCommandsOverSystemOutAgainstTheOutputEvent) {
  std::vector<HookCall> calls;
  const JUnitTestResultParser parser([&calls](io::Clock&, port::OstrevaneRandoms& source,
                                              const data::DataEventId& relatedTo,
                                              std::string_view systemOut) {
    calls.push_back({relatedTo.toString(), std::string(systemOut)});
    std::vector<DataEvent> made;
    // Returns an event only for text with a command in it, so the second suite, whose system-out
    // is empty, adds none.
    if (systemOut.find("##ostrevane") != std::string_view::npos) {
      made.push_back(data::builders::TestResult(
          port::random(data::DataEventId::factory(), source), 1, DataEventStatus::running,
          data::attributes::TestResultCategory::testCase, "inline", "", "", 0, std::nullopt,
          relatedTo.toString()));
    }
    return made;
  });
  const std::vector<DataEvent> events = parse(
      "<testsuites><testsuite name='S'><testcase classname='C'/>"
      "<system-out>##ostrevane metric --key k --value 1</system-out>"
      "<system-err>##ostrevane alert --text not-run</system-err></testsuite>"
      "<testsuite name='T'><system-err>##ostrevane alert --text not-run</system-err>"
      "</testsuite></testsuites>",
      parser);
  // One call for each of the two suites. T has no system-out but does have a system-err, so its
  // handler runs with empty text; the commands in system-err are not passed on.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].systemOut, "##ostrevane metric --key k --value 1");
  EXPECT_EQ(calls[1].systemOut, "");

  // Case, class, in-line event, then the suite moved behind it with its attachments.
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(attr(events[2], "test.name"), "inline");
  EXPECT_EQ(category(events[3]), "test-suite");
  // The handler gets the id of the event that will carry the output, although that event goes out
  // after the ones it returns.
  EXPECT_EQ(calls[0].relatedTo, events[3].id().toString());
  EXPECT_EQ(attr(events[2], "event.relatedTo"), events[3].id().toString());
  ASSERT_TRUE(events[3].attachments().has_value());
  EXPECT_EQ(events[3].attachments()->size(), 2u);
  // T has no cases and its handler call made nothing, so its suite event is the fifth and last
  // one.
  EXPECT_EQ(calls[1].relatedTo, events[4].id().toString());
}

// Outer has no system-out of its own and takes the first one at any depth, which is Inner's. The
// command therefore runs twice, each time for the output event of another suite.
TEST_F(JUnitParserTest, SharedSystemOutRunsOnceForEverySuiteThatTakesIt) {
  std::vector<HookCall> calls;
  const JUnitTestResultParser parser([&calls](io::Clock&, port::OstrevaneRandoms&,
                                              const data::DataEventId& relatedTo,
                                              std::string_view systemOut) {
    calls.push_back({relatedTo.toString(), std::string(systemOut)});
    return std::vector<DataEvent>{};
  });
  parse(
      "<testsuite name='Outer'><testsuite name='Inner'><system-out>##ostrevane x</system-out>"
      "</testsuite></testsuite>",
      parser);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].systemOut, "##ostrevane x");
  EXPECT_EQ(calls[1].systemOut, "##ostrevane x");
  EXPECT_NE(calls[0].relatedTo, calls[1].relatedTo);
}

// The input holds back its last part until the sink has seen the events of suite A. A parser that
// collected everything first would not deliver them in time, and the recorded count would show it.
TEST_F(JUnitParserTest, StreamsEachSuiteAsSoonAsItEnds) {
  // The first suite's events go out while the reader still waits to give the rest of the
  // document (they are made on another thread, so the reader waits for them a while).
  class Chunked final : public ReportInput {
   public:
    explicit Chunked(std::vector<std::string> parts, const std::atomic<std::size_t>& seen)
        : m_parts(std::move(parts)), m_seen(seen) {}
    // Gives one part for each call, and 0 for the end of the document.
    std::size_t read(char* buffer, std::size_t size) override {
      if (m_next == m_parts.size()) return 0;
      // Index 2 is the part with suite B. By then the parser has the whole of suite A and nothing
      // after it.
      if (m_next == 2) {
        // The time limit turns a parser that does not stream into a failed check after 20 seconds
        // instead of a test that hangs.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (m_seen < 3 && std::chrono::steady_clock::now() < until) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Taken before the last part is handed over, so no event of suite B can be counted in it.
        seenBeforeSecondHalf = m_seen;
      }
      const std::string& part = m_parts[m_next++];
      // EXPECT and not ASSERT, because a fatal check returns without a value and so cannot stand
      // in a function that returns one.
      EXPECT_LE(part.size(), size);
      std::copy(part.begin(), part.end(), buffer);
      return part.size();
    }
    const std::string& name() const override { return m_name; }
    std::size_t seenBeforeSecondHalf = 0;

   private:
    std::vector<std::string> m_parts;
    // Refers to the counter that the sink increases. It is atomic because the sink and the waiting
    // reader may run on different threads, and it must outlive this object.
    const std::atomic<std::size_t>& m_seen;
    std::size_t m_next = 0;
    std::string m_name = "chunked.xml";
  };
  std::atomic<std::size_t> seen = 0;
  // The cuts matter: the second part ends exactly with the end tag of A, so no later byte is
  // needed to know that the suite is complete.
  Chunked input({"<testsuites>", "<testsuite name='A'><testcase/></testsuite>",
                 "<testsuite name='B'/></testsuites>"},
                seen);
  const JUnitTestResultParser parser;
  const ParseContext context{clock, randoms, attachments.path(), &terminal};
  EXPECT_TRUE(
      parser.streamTestResults(context, input, kCreationTime, [&seen](DataEvent&&) { ++seen; }));
  EXPECT_EQ(input.seenBeforeSecondHalf, 3u);  // A's case, class and suite
  // The three events of A and the suite event of B, which has no cases.
  EXPECT_EQ(seen, 4u);
}

// What the sink raises ends the parse and reaches the caller, whether the reader has more
// suites to hand over by then or not.
TEST_F(JUnitParserTest, WhatTheSinkRaisesReachesTheCaller) {
  // Each of the 50 suites gives three events, case, class and suite, so the sink throws in the
  // first suite while many are still to come.
  std::string many = "<testsuites>";
  for (int i = 0; i < 50; ++i) {
    many += "<testsuite name='S" + std::to_string(i) + "'><testcase name='c'/></testsuite>";
  }
  many += "</testsuites>";
  // With the short report the reader may already be done when the sink throws, and the exception
  // must still come through.
  for (const std::string& report :
       {many, std::string("<testsuite name='A'><testcase name='c'/></testsuite>")}) {
    // Names the report in a failure message, cut to 40 characters because the long one has 50
    // suites.
    SCOPED_TRACE(report.substr(0, 40));
    MemoryReportInput input("r.xml", report);
    const JUnitTestResultParser parser;
    const ParseContext context{clock, randoms, attachments.path(), &terminal};
    std::size_t seen = 0;
    EXPECT_THROW(parser.streamTestResults(context, input, kCreationTime,
                                          [&seen](DataEvent&&) {
                                            // The second event is the class of the first suite, so
                                            // the throw falls in the middle of a suite's events.
                                            if (++seen == 2) throw std::runtime_error("sink full");
                                          }),
                 std::runtime_error);
    // Exactly 2 shows that the sink is not called again once it has thrown.
    EXPECT_EQ(seen, 2u);
  }
}

TEST(JUnitSharedParser, HasTheCollectorIdJunit) {
  EXPECT_EQ(junitTestResultParser().collectorId().toString(), "junit");
  // Equal addresses mean that there is one shared parser and not a new one for each call.
  EXPECT_EQ(&junitTestResultParser(), &junitTestResultParser());
}

// The shared parser comes with a handler for inline commands, unlike the fixture's own, so the
// line in system-out becomes a real metric event between the class and the suite.
TEST_F(JUnitParserTest, SharedParserRunsInlineCommandsOfSystemOut) {
  const std::vector<DataEvent> events = parse(
      "<testsuite name='S'><testcase classname='C'/><system-out>starting\n"
      "##ostrevane metric --name coverage --value 81.5\n</system-out>"
      "<system-err>##ostrevane metric --name ignored --value 1</system-err></testsuite>",
      junitTestResultParser());
  // Case, class, metric and suite: the command in system-err adds no fifth event.
  ASSERT_EQ(events.size(), 4u);
  const DataEvent& metric = events[2];
  EXPECT_EQ(metric.type().toString(), "metric");
  EXPECT_EQ(attr(metric, "metric.name"), "coverage");
  EXPECT_EQ(attr(metric, "event.relatedTo"), events[3].id().toString());
  EXPECT_EQ(category(events[3]), "test-suite");
  ASSERT_TRUE(events[3].attachments().has_value());
  // Running the command does not use the text up; both outputs are still attached in full.
  EXPECT_EQ(events[3].attachments()->size(), 2u);
  // The metric goes into the events, and nothing of it is printed to standard output.
  EXPECT_THAT(out.str(), IsEmpty());
}

}  // namespace
}  // namespace ostrevane::cli::collectors::junit::testing

// Reports as real test runners write them: made at test time by GoogleTest, CTest, pytest and
// node's test runner where the machine has them, plus the Maven Surefire and Gradle shapes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cli/collectors/tests/junit/junit_parser_fixture.hpp"
#include "data/enum_names.hpp"
#include "support/process_runner.hpp"
#include "support/temp_dir.hpp"

namespace ostrevane::cli::collectors::junit::testing {
namespace {

using data::DataEvent;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// "category name|class|suite|status", and the attachment names when there are any.
std::vector<std::string> summary(const std::vector<DataEvent>& events) {
  // A lost attribute shows up as "<absent>" and an empty one as nothing, so "test-class
  // |Calc|AllTests - Calc|failed" says that test.name is there but empty. The lines keep the order
  // of the events, which ElementsAre then checks too.
  std::vector<std::string> lines;
  for (const DataEvent& event : events) {
    std::string line = category(event) + " " + attr(event, "test.name") + "|" +
                       attr(event, "test.class") + "|" + attr(event, "test.suite") + "|" +
                       std::string(data::nameOf(event.status()));
    if (event.attachments()) {
      for (const auto& attachment : *event.attachments()) line += " +" + attachment.name;
    }
    lines.push_back(line);
  }
  return lines;
}

// std::stoll throws on "<absent>", so an event without a duration fails the test instead of
// counting as 0.
std::int64_t duration(const DataEvent& event) { return std::stoll(attr(event, "event.duration")); }

// Within each suite: durations are not negative, each case starts where the earlier ones of
// its suite ended, and each class lasts as long as its cases together.
void expectConsistentTimes(const std::vector<DataEvent>& events) {
  // The maps are keyed by the joined suite name, so this suits reports whose suites have different
  // names. A key first used through operator[] starts at 0. With case durations of 5, 31, 12 and 0
  // ms, the cases must start at 0, 5, 36 and 48 ms after the first one, and the class must last 48
  // ms.
  std::map<std::string, std::int64_t> suiteStart;
  std::map<std::string, std::int64_t> elapsed;
  std::map<std::pair<std::string, std::string>, std::int64_t> classTotal;
  for (const DataEvent& event : events) {
    EXPECT_GE(duration(event), 0);
    const std::string suite = attr(event, "test.suite");
    if (category(event) == "test-case") {
      // The first case sets the suite's start, whatever it is: a timestamp from the report or the
      // fallback creation time.
      if (!suiteStart.contains(suite)) suiteStart[suite] = event.timestamp();
      EXPECT_EQ(event.timestamp(), suiteStart[suite] + elapsed[suite]);
      elapsed[suite] += duration(event);
      classTotal[{suite, attr(event, "test.class")}] += duration(event);
    } else if (category(event) == "test-class") {
      // This relies on a class event coming after all cases of its class, when the total is
      // complete. The extra parentheses keep the comma inside the braces from splitting the
      // macro's arguments.
      EXPECT_EQ(duration(event), (classTotal[{suite, attr(event, "test.class")}]));
    }
  }
}

// HOME points into the test's own directory, so a tool that looks there for settings does not find
// the user's. PATH names the directories that onPath() searches, and the two lists must stay the
// same.
std::map<std::string, std::string> childEnvironment(const std::filesystem::path& home) {
  return {{"PATH", "/usr/local/bin:/usr/bin:/bin"}, {"HOME", home.string()}, {"LANG", "C.UTF-8"}};
}

// Looks for the program in the directories the child process gets as PATH, not in those of the
// test's own environment; otherwise a tool could be found here and then fail to start by name.
bool onPath(const std::string& program) {
  for (const char* dir : {"/usr/local/bin", "/usr/bin", "/bin"}) {
    if (std::filesystem::exists(std::filesystem::path(dir) / program)) return true;
  }
  return false;
}

// Adds what a report on disk needs. parseFile() passes the bytes through the fixture's parse(), so
// the parser sees the fixed report name and kCreationTime, not the name and age of the real file.
// That keeps expected times constant.
class ReportShapesTest : public JUnitParserTest {
 protected:
  std::vector<DataEvent> parseFile(const std::filesystem::path& file) {
    return parse(ostrevane::testing::readFile(file));
  }
  // The event must have attachments, and more than index of them; check that before calling.
  std::string attachmentText(const DataEvent& event, std::size_t index) {
    return ostrevane::testing::readFile((*event.attachments())[index].path);
  }
  // Reports and scripts go here, apart from the attachments directory that the parser writes to.
  ostrevane::testing::TempDir work;
};

// Runs the sample program and parses the report it writes, so JUNIT_GTEST_SAMPLE has to be the
// path of that built program. A change to the sample's tests must be followed in the expected
// lines below.
TEST_F(ReportShapesTest, GoogleTestXmlOutput) {
  const std::filesystem::path report = work.path() / "TEST-gtest.xml";
  const auto result = ostrevane::testing::runProcess(
      {.arguments = {JUNIT_GTEST_SAMPLE, "--gtest_output=xml:" + report.string()},
       .environment = childEnvironment(work.path()),
       .workingDirectory = work.path()});
  ASSERT_EQ(result.exitStatus, 1) << result.err;  // one test fails
  const std::vector<DataEvent> events = parseFile(report);
  // The root is named AllTests, and the joined name "AllTests - Calc" differs from the class name
  // Calc, so each suite gets an event of its own. One failed case makes both Calc and its suite
  // failed, while Strings stays successful. What Prints writes is not in GoogleTest's report, so
  // there are no attachments.
  EXPECT_THAT(summary(events), ElementsAre("test-case Adds|Calc|AllTests - Calc|successful",
                                           "test-case Divides|Calc|AllTests - Calc|failed",
                                           "test-case Later|Calc|AllTests - Calc|skipped",
                                           "test-class |Calc|AllTests - Calc|failed",
                                           "test-suite ||AllTests - Calc|failed",
                                           "test-case Prints|Strings|AllTests - Strings|successful",
                                           "test-class |Strings|AllTests - Strings|successful",
                                           "test-suite ||AllTests - Strings|successful"));
  EXPECT_THAT(attr(events[1], "test.message"), ::testing::HasSubstr("boom"));
  // GoogleTest adds this line for the value of 6 / 3, which shows that its own explanation
  // survives next to the "boom" of the test.
  EXPECT_THAT(attr(events[1], "test.message"), ::testing::HasSubstr("Which is: 2"));
  expectConsistentTimes(events);
  EXPECT_THAT(stderrText(), IsEmpty());
}

// Needs nothing but ctest and /bin/sh: the test file that CMake would generate is written by hand,
// so there is no configure or build step.
TEST_F(ReportShapesTest, CTestOutputJunit) {
  if (!onPath("ctest")) GTEST_SKIP() << "ctest is not installed";
  const std::filesystem::path dir = work.path() / "ct";
  // The three tests give one result each: exit 0 passes, exit 3 fails, and exit 77 counts as
  // skipped because of SKIP_RETURN_CODE.
  work.write("ct/CTestTestfile.cmake",
             "add_test(passes \"/bin/sh\" \"-c\" \"echo fine\")\n"
             "add_test(fails \"/bin/sh\" \"-c\" \"echo broken; exit 3\")\n"
             "add_test(later \"/bin/sh\" \"-c\" \"exit 77\")\n"
             "set_tests_properties(later PROPERTIES SKIP_RETURN_CODE 77)\n");
  const std::filesystem::path report = work.path() / "TEST-ctest.xml";
  const auto result = ostrevane::testing::runProcess(
      {.arguments = {"ctest", "--test-dir", dir.string(), "--output-junit", report.string()},
       .environment = childEnvironment(work.path()),
       .workingDirectory = work.path()});
  // The failing test makes ctest itself end with a non-zero status; 0 would mean that the tests
  // did not run as written.
  ASSERT_NE(result.exitStatus, 0);
  const std::vector<DataEvent> events = parseFile(report);
  // The suite has no usable name here; each case is its own class. The first system-out
  // inside the suite is the first case's.
  EXPECT_THAT(
      summary(events),
      ElementsAre("test-case passes|passes|(empty)|successful",
                  "test-case fails|fails|(empty)|failed", "test-case later|later|(empty)|skipped",
                  "test-class |passes|(empty)|successful", "test-class |fails|(empty)|failed",
                  "test-class |later|(empty)|skipped",
                  "test-suite ||(empty)|failed +system-out.txt"));
  // A failed case has a message even when its failure element has no text to give, and the message
  // is then empty and not absent.
  EXPECT_EQ(attr(events[1], "test.message"), "");
  EXPECT_EQ(attachmentText(events.back(), 0), "fine\n");
  EXPECT_EQ(duration(events.back()), 0);  // its "time" is 0
  expectConsistentTimes(events);
}

// The interpreter is named by its full path both in the probe and in the run, so the Python that
// was found to have pytest is the one that runs the test. The file check comes first, so the probe
// is not started without an interpreter.
TEST_F(ReportShapesTest, PytestJunitXml) {
  if (!std::filesystem::exists("/usr/bin/python3") ||
      ostrevane::testing::runProcess({.arguments = {"/usr/bin/python3", "-c", "import pytest"},
                                      .environment = childEnvironment(work.path())})
              .exitStatus != 0) {
    GTEST_SKIP() << "Debian's python3-pytest is not installed";
  }
  work.write("test_sample.py",
             "import pytest\n\n"
             "def test_adds():\n    assert 1 + 1 == 2\n\n"
             "def test_divides():\n    print('dividing')\n    assert 6 / 3 == 3, 'boom'\n\n"
             "@pytest.mark.skip(reason='not yet')\ndef test_later():\n    pass\n");
  const std::filesystem::path report = work.path() / "TEST-pytest.xml";
  // junit_logging=system-out is what puts the printed "dividing" into the report; by default
  // pytest leaves captured output out, and the suite would have no attachment. Turning off
  // cacheprovider keeps pytest from writing its cache directory.
  const auto result = ostrevane::testing::runProcess(
      {.arguments = {"/usr/bin/python3", "-m", "pytest", "-q", "-p", "no:cacheprovider", "-o",
                     "junit_logging=system-out", "--junitxml=" + report.string(), "test_sample.py"},
       .environment = childEnvironment(work.path()),
       .workingDirectory = work.path()});
  ASSERT_EQ(result.exitStatus, 1) << result.out << result.err;
  const std::vector<DataEvent> events = parseFile(report);
  // The class test_sample is named after the module and differs from the suite name pytest, so
  // both a class and a suite event are expected.
  EXPECT_THAT(summary(events), ElementsAre("test-case test_adds|test_sample|pytest|successful",
                                           "test-case test_divides|test_sample|pytest|failed",
                                           "test-case test_later|test_sample|pytest|skipped",
                                           "test-class |test_sample|pytest|failed",
                                           "test-suite ||pytest|failed +system-out.txt"));
  // pytest gives the failure a message but no type. The blank before the newline is the separator
  // that would stand before the type in brackets.
  EXPECT_THAT(attr(events[1], "test.message"),
              ::testing::StartsWith("AssertionError: boom\nassert (6 / 3) == 3 \n"));
  // pytest's timestamp carries microseconds: not the strict form, so the file's creation time.
  EXPECT_EQ(events[0].timestamp(), kCreationTime);
  expectConsistentTimes(events);
}

// describe() becomes the suite and it() the cases, and the reporter gives them the class name
// "test".
TEST_F(ReportShapesTest, NodeTestRunnerJunitReporter) {
  if (!onPath("node")) GTEST_SKIP() << "node is not installed";
  work.write("sample.test.js",
             "const { describe, it } = require('node:test');\n"
             "const assert = require('node:assert');\n"
             "describe('calc', () => {\n"
             "  it('adds', () => { assert.strictEqual(1 + 1, 2); });\n"
             "  it('divides', () => { assert.strictEqual(6 / 3, 3, 'boom'); });\n"
             "  it('later', { skip: 'not yet' }, () => {});\n"
             "});\n");
  const std::filesystem::path report = work.path() / "TEST-node.xml";
  const auto result = ostrevane::testing::runProcess(
      {.arguments = {"node", "--test", "--test-reporter=junit",
                     "--test-reporter-destination=" + report.string(), "sample.test.js"},
       .environment = childEnvironment(work.path()),
       .workingDirectory = work.path()});
  // The exit status cannot tell a missing reporter from a failed test, as both make it non-zero,
  // so the report file decides whether the test goes on.
  if (!std::filesystem::exists(report)) {
    GTEST_SKIP() << "this node has no junit test reporter: " << result.err;
  }
  const std::vector<DataEvent> events = parseFile(report);
  EXPECT_THAT(summary(events),
              ElementsAre("test-case adds|test|calc|successful",
                          "test-case divides|test|calc|failed", "test-case later|test|calc|skipped",
                          "test-class |test|calc|failed", "test-suite ||calc|failed"));
  // The word in brackets is the type of the failure element, set behind the message in the
  // parser's "message (type)" form.
  EXPECT_THAT(attr(events[1], "test.message"),
              ::testing::StartsWith("boom2 !== 3 (testCodeFailure)\n"));
  expectConsistentTimes(events);
}

// Reads a stored report, so neither Maven nor Java is needed and the test has no reason to skip.
TEST_F(ReportShapesTest, MavenSurefireShape) {
  const std::vector<DataEvent> events =
      parseFile(ostrevane::testing::fixture("junit/TEST-com.example.CalcTest.xml"));
  // No root, the suite is named like its class: the class stands for the suite and carries
  // the first system-out and system-err inside the suite, moved behind the other events.
  EXPECT_THAT(summary(events),
              ElementsAre("test-case adds|com.example.CalcTest|com.example.CalcTest|successful",
                          "test-case divides|com.example.CalcTest|com.example.CalcTest|failed",
                          "test-case reads|com.example.CalcTest|com.example.CalcTest|failed",
                          "test-case later|com.example.CalcTest|com.example.CalcTest|skipped",
                          "test-class |com.example.CalcTest|com.example.CalcTest|failed"
                          " +system-out.txt +system-err.txt"));
  // The first line is built from the message and type attributes, the rest is the element's text
  // with its tab kept. The next case has an exception of another kind and counts as failed in the
  // same way.
  EXPECT_EQ(attr(events[1], "test.message"),
            "expected: <2> but was: <3> (org.opentest4j.AssertionFailedError)\n"
            "org.opentest4j.AssertionFailedError: expected: <2> but was: <3>\n"
            "\tat com.example.CalcTest.divides(CalcTest.java:21)\n");
  EXPECT_EQ(attr(events[2], "test.message"),
            "disk gone (java.io.IOException)\njava.io.IOException: disk gone\n"
            "\tat com.example.CalcTest.reads(CalcTest.java:30)\n");
  std::vector<std::int64_t> durations;
  for (const DataEvent& event : events) durations.push_back(duration(event));
  // The last value is the class event: 5 + 31 + 12 + 0 = 48 ms.
  EXPECT_THAT(durations, ElementsAre(5, 31, 12, 0, 48));
  // With no usable timestamp in the report, the cases start at the creation time, and the second
  // begins when the first has run its 5 ms.
  EXPECT_EQ(events[1].timestamp(), kCreationTime + 5);
  // A class that stands for its suite has no suite event to refer to, so the attribute is left
  // out.
  EXPECT_EQ(attr(events[4], "event.relatedTo"), "<absent>");
  // The inline command is still plain text in the attachment, and no metric event was made from
  // it: the fixture's own parser is built without a handler for such commands.
  EXPECT_EQ(attachmentText(events[4], 0),
            "dividing 6 by 3\n##ostrevane metric --key divisions --value 1\n");
  EXPECT_EQ(attachmentText(events[4], 1), "warning: retrying\n");
}

// Also a stored report, with cases of a nested class in the suite of the outer one. The outer
// class has the first case but comes last, because it stands for the suite and carries the output.
// Its status covers its own cases alone: one successful and one skipped make it successful,
// although a case of the nested class failed.
TEST_F(ReportShapesTest, GradleShape) {
  const std::vector<DataEvent> events =
      parseFile(ostrevane::testing::fixture("junit/TEST-org.example.LibraryTest.xml"));
  EXPECT_THAT(
      summary(events),
      ElementsAre("test-case someLibraryMethodReturnsTrue()|org.example.LibraryTest|"
                  "org.example.LibraryTest|successful",
                  "test-case [1] input=a|org.example.LibraryTest$Nested|"
                  "org.example.LibraryTest|failed",
                  "test-case ignored()|org.example.LibraryTest|org.example.LibraryTest|skipped",
                  "test-class |org.example.LibraryTest$Nested|org.example.LibraryTest|failed",
                  "test-class |org.example.LibraryTest|org.example.LibraryTest|successful"
                  " +system-out.txt"));
  EXPECT_EQ(events[0].timestamp(), kMarch1Noon);
  // The first case ran for 100 ms, so the second starts 100 ms after noon.
  EXPECT_EQ(events[1].timestamp(), kMarch1Noon + 100);
  // The class keeps the start of its first case, although the event itself was moved to the end.
  EXPECT_EQ(events[4].timestamp(), kMarch1Noon);
  EXPECT_EQ(duration(events[3]), 24);
  // 100 ms for the successful case and 0 for the ignored one; the 24 ms of the nested class are
  // not added.
  EXPECT_EQ(duration(events[4]), 100);
  EXPECT_EQ(attr(events[1], "test.message"),
            "java.lang.AssertionError: nope (java.lang.AssertionError)\n"
            "java.lang.AssertionError: nope\n"
            "\tat org.example.LibraryTest$Nested.parameterised(LibraryTest.java:40)\n");
  EXPECT_EQ(attachmentText(events[4], 0), "library says hello\n");
}

}  // namespace
}  // namespace ostrevane::cli::collectors::junit::testing

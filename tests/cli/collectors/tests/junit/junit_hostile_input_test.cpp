// Reports that are empty, broken or hostile: never a crash or a hang, never anything read from
// outside the report, and for an unreadable report no events and one line on standard error.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/collectors/tests/junit/junit_parser_fixture.hpp"

namespace ostrevane::cli::collectors::junit::testing {
namespace {

using data::DataEvent;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Each level names the one below it ten times, so &lol9; stands for 10^9 copies of "lol", about 3
// GB of text, from a document under 1 KB. It is referenced once in an attribute and once in text,
// as the parser meets entities in both places.
std::string billionLaughs() {
  std::string xml = "<?xml version='1.0'?><!DOCTYPE testsuite [<!ENTITY lol0 'lol'>";
  for (int i = 1; i <= 9; ++i) {
    xml += "<!ENTITY lol" + std::to_string(i) + " '";
    for (int k = 0; k < 10; ++k) xml += "&lol" + std::to_string(i - 1) + ";";
    xml += "'>";
  }
  return xml + "]><testsuite name='&lol9;'><system-out>&lol9;</system-out></testsuite>";
}

// The same, declared leaves last, and with entities that expand to nothing: each reference still
// costs the parser a pass.
std::string emptyLaughs(bool reversed) {
  // With e0 empty, &e9; comes to no text at all, yet resolving it means following 10^9 references
  // to e0. A limit that counted only the text produced would not stop this one.
  std::vector<std::string> declarations{"<!ENTITY e0 ''>"};
  for (int i = 1; i <= 9; ++i) {
    std::string d = "<!ENTITY e" + std::to_string(i) + " '";
    for (int k = 0; k < 10; ++k) d += "&e" + std::to_string(i - 1) + ";";
    declarations.push_back(d + "'>");
  }
  // Reversed, e9 comes first and names e8 before that is declared. XML allows this because a
  // general entity inside an entity value is looked up on use, so a cost worked out while
  // declarations are read would miss it.
  if (reversed) std::reverse(declarations.begin(), declarations.end());
  std::string xml = "<!DOCTYPE testsuite [";
  for (const std::string& d : declarations) xml += d;
  return xml + "]><testsuite name='S'><system-out>&e9;</system-out></testsuite>";
}

// One entity of 64 KiB referenced 1,000 times: each reference is small, all together not.
std::string quadraticBlowup() {
  // No entity refers to another here, so a limit on nesting depth would not help: 1,000 references
  // of 65,536 bytes make about 65 MB from a document of some 70 KB.
  std::string xml = "<!DOCTYPE testsuite [<!ENTITY big '" + std::string(64 * 1024, 'x') +
                    "'>]>"
                    "<testsuite name='S'><system-out>";
  for (int i = 0; i < 1000; ++i) xml += "&big;";
  return xml + "</system-out></testsuite>";
}

// Parameter entities that multiply declarations inside the internal subset.
std::string parameterLaughs() {
  // p0 holds a whole declaration, so &#37;p0; ten times in p1 means ten declarations, and p9
  // stands for 10^9 of them. Declaring x again is no error in XML, so repetition alone does not
  // end the parse.
  std::string xml = "<!DOCTYPE testsuite [<!ENTITY % p0 '<!ENTITY x \"y\">'>";
  for (int i = 1; i <= 9; ++i) {
    xml += "<!ENTITY % p" + std::to_string(i) + " '";
    // &#37; is a percent sign written as a character reference, because XML forbids a direct
    // parameter reference inside a declaration of the internal subset. The replacement text then
    // holds %p0; and so on, and the expansion starts at %p9; in the last line.
    for (int k = 0; k < 10; ++k) xml += "&#37;p" + std::to_string(i - 1) + ";";
    xml += "'>";
  }
  return xml + "%p9;]><testsuite name='S'/>";
}

// Failure elements in nested cases: every level would keep its own copy of all inner text.
std::string nestedCaptures() {
  // No entities are involved, so this needs a limit of its own: 1,000 open failure elements around
  // 200 KiB of text would come to about 200 MB of copies, from a document of roughly 240 KB.
  std::string xml = "<testsuite>";
  for (int i = 0; i < 1000; ++i) xml += "<testcase><failure>";
  xml += std::string(200 * 1024, 't');
  for (int i = 0; i < 1000; ++i) xml += "</failure></testcase>";
  return xml + "</testsuite>";
}

// One report that must be refused. The name becomes part of the test's name, so it has to be
// unique and made of letters and digits; the xml is a std::string because the large reports are
// built at run time.
struct BrokenCase {
  const char* name;
  std::string xml;
  const char* reason;  // a part of the parser's message
};

// JUnitParserTest is already a GoogleTest fixture, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class UnreadableReportTest : public JUnitParserTest,
                             public ::testing::WithParamInterface<BrokenCase> {};

// The same checks run for each broken report: no events, one complete line that names the report
// and the reason, no raw escape character and nothing on standard output.
TEST_P(UnreadableReportTest, GivesNoEventsAndOneLineOnStandardError) {
  const std::vector<DataEvent> events = parse(GetParam().xml);
  EXPECT_THAT(events, IsEmpty());
  const std::string line = stderrText();
  EXPECT_THAT(line, StartsWith("Could not read JUnit report reports/TEST-sample.xml: "));
  EXPECT_THAT(line, HasSubstr(GetParam().reason));
  // The first newline must be the last character, which means exactly one line, and a finished
  // one. Empty text would pass this check too, since npos equals 0 - 1 in size_t; the StartsWith
  // check above is what rules that out.
  EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
  EXPECT_EQ(line.find('\x1b'), std::string::npos);
  EXPECT_THAT(out.str(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Broken, UnreadableReportTest,
    ::testing::Values(
        BrokenCase{"empty", "", "Document is empty"},
        // What the input ends in or holds, not the parser's later "extra content" or "empty".
        BrokenCase{"blank", " \n", "line 2: Start tag expected, '<' not found"},
        BrokenCase{"plainText", "just some text\n", "line 1: Start tag expected, '<' not found"},
        BrokenCase{"byteOrderMarkAndText", "\xef\xbb\xbfjust some text",
                   "line 1: Start tag expected, '<' not found"},
        BrokenCase{"onlyADeclaration", "<?xml version='1.0'?>\n<!-- no root -->\n",
                   "line 3: Start tag expected, '<' not found"},
        BrokenCase{"truncatedInATag",
                   "<testsuites><testsuite name='A'><testcase name='a'/></testsuite>"
                   "<testsuite name='B'><testcase name='b' classname='C'",
                   "line 1: attributes construct error"},
        BrokenCase{"truncatedInContent",
                   "<testsuites>\n<testsuite\n name='A'>\n<testcase name='a'/>\n<system-out>",
                   "line 5: Premature end of data in tag system-out line 5"},
        BrokenCase{"truncatedAfterAnElement",
                   "<testsuites>\n<j:testsuite\n name='A'>\n<testcase name='a'/>\n",
                   "line 4: Premature end of data in tag j:testsuite line 2"},
        BrokenCase{"truncatedInCdata", "<testsuite><system-out><![CDATA[half",
                   "line 1: CData section not finished"},
        BrokenCase{"truncatedInTheDoctype", "<!DOCTYPE testsuite [<!ENTITY",
                   "line 1: DOCTYPE improperly terminated"},
        BrokenCase{"twoRoots", "<testsuite name='A'/><testsuite name='B'/>",
                   "line 1: Extra content at the end of the document"},
        BrokenCase{"textAfterTheRoot", "<testsuite name='A'/>\ntrailing text",
                   "line 2: Extra content at the end of the document"},
        BrokenCase{"escapeCharacterReference",
                   "<testsuite name='S'><system-out>&#27;[31mred</system-out></testsuite>",
                   "invalid xmlChar value 27"},
        BrokenCase{"rawEscapeCharacter",
                   "<testsuite name='S'><system-out>\x1b[31mred</system-out></testsuite>",
                   "PCDATA invalid Char value 27"},
        BrokenCase{"invalidUtf8", "<testsuite name='caf\xc3\x28'/>", "not proper UTF-8"},
        BrokenCase{"undeclaredEntity", "<testsuite name='&nope;'/>", "not defined"},
        BrokenCase{"duplicateAttribute", "<testsuite name='a' name='b'/>", "redefined"},
        BrokenCase{"entityLoop",
                   "<!DOCTYPE t [<!ENTITY a '&b;'><!ENTITY b '&a;'>]><testsuite name='S'>"
                   "<system-out>&a;</system-out></testsuite>",
                   "entity"},
        BrokenCase{"billionLaughs", billionLaughs(), "entity expansion beyond"},
        BrokenCase{"emptyLaughs", emptyLaughs(false), "entity expansion beyond"},
        BrokenCase{"emptyLaughsDeclaredBackwards", emptyLaughs(true), "entity expansion beyond"},
        BrokenCase{"quadraticBlowup", quadraticBlowup(), "entity expansion beyond"},
        BrokenCase{"parameterEntityLaughs", parameterLaughs(), "entity expansion beyond"},
        BrokenCase{"nestedCaptures", nestedCaptures(), "nested elements repeat more text"}),
    [](const auto& param) { return std::string(param.param.name); });

// Suite A is complete before the second root element breaks the document, so its events could
// already have been made. parseTestResults gives all or nothing, and none of them may come back.
TEST_F(JUnitParserTest, EarlierSuitesOfAReportBrokenLaterAreDropped) {
  const std::vector<DataEvent> events = parse(
      "<testsuites><testsuite name='A'><testcase name='a'/><system-out>x</system-out>"
      "</testsuite></testsuites><trailing/>");
  EXPECT_THAT(events, IsEmpty());
  EXPECT_THAT(stderrText(), HasSubstr("Extra content at the end of the document"));
}

// A ReportInput that fails half way stands for a file that stops being readable. The exception
// must not reach the caller; its text becomes the reason in the usual line on standard error.
TEST_F(JUnitParserTest, AReadErrorIsAnUnreadableReport) {
  class Failing final : public ReportInput {
   public:
    std::size_t read(char* buffer, std::size_t size) override {
      // The first call hands out the 33 bytes of start, with the root element still open; the
      // second throws, so the error meets a parse that is under way.
      if (m_calls++ == 0) {
        const std::string start = "<testsuites><testsuite name='A'/>";
        std::copy(start.begin(), start.end(), buffer);
        return std::min(size, start.size());
      }
      throw std::runtime_error("Input/output error");
    }
    const std::string& name() const override { return m_name; }

   private:
    int m_calls = 0;
    // name() returns a reference, so the text has to live in the object and not in a temporary.
    std::string m_name = "broken/TEST-x.xml";
  };
  Failing input;
  const JUnitTestResultParser parser;
  const ParseContext context{clock, randoms, attachments.path(), &terminal};
  EXPECT_THAT(parser.parseTestResults(context, input, kCreationTime), IsEmpty());
  // Compared as a whole, this fixes the full form of the line: the input's name, "read error: ",
  // the exception's text and one newline.
  EXPECT_EQ(stderrText(),
            "Could not read JUnit report broken/TEST-x.xml: read error: Input/output error\n");
}

// The name appears only when a report is refused, so the document holds a raw escape character as
// well, which makes it unreadable. The byte 0x1b is printed as %1B, and the printable "[2J" after
// it stays as it is.
TEST_F(JUnitParserTest, ControlCharactersOfTheNameAndMessageArePrintedEscaped) {
  MemoryReportInput input("odd\x1b[2Jname.xml", "<testsuite>\x1b</testsuite>");
  const JUnitTestResultParser parser;
  const ParseContext context{clock, randoms, attachments.path(), &terminal};
  EXPECT_THAT(parser.parseTestResults(context, input, kCreationTime), IsEmpty());
  EXPECT_THAT(stderrText(), StartsWith("Could not read JUnit report odd%1B[2Jname.xml: "));
  EXPECT_EQ(stderrText().find('\x1b'), std::string::npos);
}

// Three ways lead outside the report here: the external DTD of the DOCTYPE, the external entity
// xxe and the external parameter entity ext. The files they name exist, so the missing text shows
// that they were not read, not that they could not be found.
TEST_F(JUnitParserTest, NeverReadsExternalEntitiesOrDocumentTypeDefinitions) {
  const std::filesystem::path secret = attachments.path() / "secret.txt";
  // A directory of its own keeps the bait files apart from the attachments directory, where the
  // parser itself writes.
  ostrevane::testing::TempDir elsewhere;
  const std::filesystem::path secretFile = elsewhere.write("secret.txt", "TOP-SECRET-VALUE");
  const std::filesystem::path dtdFile =
      elsewhere.write("evil.dtd", "<!ENTITY leak SYSTEM 'file://" + secretFile.string() + "'>");
  const std::string uri = "file://" + secretFile.string();
  const std::string xml = "<?xml version='1.0'?><!DOCTYPE testsuite SYSTEM 'file://" +
                          dtdFile.string() + "' [<!ENTITY xxe SYSTEM '" + uri +
                          "'><!ENTITY % ext SYSTEM 'file://" + dtdFile.string() +
                          "'>%ext;]><testsuite name='S'><testcase classname='C'>"
                          "<failure>&xxe;</failure></testcase>"
                          "<system-out>before &xxe; after</system-out></testsuite>";
  const std::vector<DataEvent> events = parse(xml);
  // The report stays readable, with its case, class and suite: in element content an external
  // entity may be skipped and then stands for nothing.
  ASSERT_EQ(events.size(), 3u);
  for (const DataEvent& event : events) {
    for (const auto& entry : event.attributes()) {
      EXPECT_EQ(entry.value.find("TOP-SECRET"), std::string::npos) << entry.key;
    }
  }
  // Empty and not "<absent>": the failure element still counts, though the entity was all it
  // contained.
  EXPECT_EQ(attr(events[0], "test.message"), "");
  ASSERT_TRUE(events[2].attachments().has_value());
  // The two blanks are those on either side of the skipped reference.
  EXPECT_EQ(ostrevane::testing::readFile(events[2].attachments()->front().path), "before  after");
  EXPECT_THAT(stderrText(), IsEmpty());
}

// In an attribute value XML forbids a reference to an external entity, so here it is an error,
// unlike in element content, where it is skipped.
TEST_F(JUnitParserTest, ExternalEntityInAnAttributeMakesTheReportUnreadable) {
  ostrevane::testing::TempDir elsewhere;
  const std::filesystem::path secretFile = elsewhere.write("secret.txt", "TOP-SECRET-VALUE");
  const std::vector<DataEvent> events =
      parse("<!DOCTYPE testsuite [<!ENTITY xxe SYSTEM 'file://" + secretFile.string() +
            "'>]><testsuite name='&xxe;'/>");
  EXPECT_THAT(events, IsEmpty());
  EXPECT_THAT(stderrText(), HasSubstr("external entity"));
  EXPECT_EQ(stderrText().find("TOP-SECRET"), std::string::npos);
}

// The prefix is declared and the document well formed, so there is nothing to report. The elements
// are simply not the ones the parser looks for.
TEST_F(JUnitParserTest, NamespacedElementsAloneGiveNoEventsAndNoComplaint) {
  EXPECT_THAT(parse("<j:testsuites xmlns:j='urn:j'><j:testsuite name='S'>"
                    "<j:testcase name='t'/></j:testsuite></j:testsuites>"),
              IsEmpty());
  EXPECT_THAT(stderrText(), IsEmpty());
}

}  // namespace
}  // namespace ostrevane::cli::collectors::junit::testing

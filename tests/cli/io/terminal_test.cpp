#include "cli/io/terminal.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace ostrevane::cli::io {
namespace {

TEST(TerminalSecrets, AreMaskedOnStandardOutputAndErrorAndInPartialLines) {
  std::ostringstream out;
  std::ostringstream err;
  Terminal terminal(out, err);
  terminal.println("before ghp_0123456789 is registered");
  terminal.addSecret("ghp_0123456789");

  terminal.print("token ghp_0123456789 ... ");
  terminal.println("ghp_0123456789ghp_0123456789!");
  terminal.printlnError("Bad credentials for token ghp_0123456789");

  EXPECT_EQ(out.str(), "before ghp_0123456789 is registered\ntoken *** ... ***!\n");
  EXPECT_EQ(err.str(), "Bad credentials for token ***\n");
}

struct MaskCase {
  const char* name;
  std::vector<std::string> secrets;
  std::string text;
  std::string shown;
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

class TerminalMasking : public ::testing::TestWithParam<MaskCase> {};

TEST_P(TerminalMasking, ReplacesEveryStretchOfASecret) {
  std::ostringstream sink;
  Terminal terminal(sink, sink);
  for (const std::string& secret : GetParam().secrets) {
    terminal.addSecret(secret);
  }
  EXPECT_EQ(terminal.masked(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalMasking,
    ::testing::Values(
        MaskCase{"EveryOccurrence", {"k3y-s3cr3t"}, "a k3y-s3cr3t b k3y-s3cr3t", "a *** b ***"},
        MaskCase{"TwoSecrets", {"k3y-s3cr3t", "ghs_token01"}, "ghs_token01/k3y-s3cr3t", "***/***"},
        // Masking one first must not leave the other's remainder showing.
        MaskCase{
            "OverlappingSecrets", {"AAAA1111BBBB", "1111BBBBCCCC"}, "<AAAA1111BBBBCCCC>", "<***>"},
        // Occurrences that overlap one another, each two characters on from the last.
        MaskCase{"OverlappingItself", {"xyxyxyxy"}, "xyxyxyxyxy", "***"},
        MaskCase{"ShorterThanTheMinimumIsLeftAlone", {"abc1234"}, "abc1234", "abc1234"},
        MaskCase{"ExactlyTheMinimum", {"abcd1234"}, "abcd1234.", "***."},
        MaskCase{"TrimmedAtItsEnds", {"  spaced-secret\t"}, "[spaced-secret]", "[***]"},
        MaskCase{"BlankIsNoSecret", {"        "}, "a        b", "a        b"},
        // Server text is printed with its control characters escaped; a secret holding one is
        // caught in that form too.
        MaskCase{"InItsEscapedForm", {"tok\x1b[31mSECRET"}, "x tok%1B[31mSECRET y", "x *** y"},
        MaskCase{"AsItIs", {"tok\x1b[31mSECRET"}, "x tok\x1b[31mSECRET y", "x *** y"},
        MaskCase{"NothingRegistered", {}, "k3y-s3cr3t", "k3y-s3cr3t"},
        // A reply may quote a secret percent-encoded (a URI) or JSON-escaped, each character
        // in its own way and either hex case.
        MaskCase{"PercentEncoded", {"ak/Q7+Zr9=xY"}, "?k=ak%2FQ7%2BZr9%3DxY&", "?k=***&"},
        MaskCase{
            "PercentEncodedInLowerCase", {"ak/Q7+Zr9=xY"}, "?k=ak%2fQ7%2bZr9%3dxY&", "?k=***&"},
        MaskCase{"PercentEncodedInPart", {"ak/Q7+Zr9=xY"}, "?k=%61k%2fQ7+Zr9%3DxY&", "?k=***&"},
        MaskCase{"EveryCharacterPercentEncoded",
                 {"ak/Q7+Zr9=xY"},
                 "<%61%6B%2F%51%37%2B%5A%72%39%3D%78%59>",
                 "<***>"},
        MaskCase{"JsonEscapedSlash", {"ak/Q7+Zr9=xY"}, R"("ak\/Q7+Zr9=xY")", R"("***")"},
        MaskCase{
            "JsonEscapedInUpperCase", {"ak/Q7+Zr9=xY"}, R"("ak\/Q7\u002BZr9\u003DxY")", R"("***")"},
        MaskCase{"JsonEscapedInLowerCase",
                 {"ak/Q7+Zr9=xY"},
                 R"("ak\u002fQ7\u002bZr9\u003dxY")",
                 R"("***")"},
        MaskCase{"JsonEscapedPlainLetters",
                 {"ak/Q7+Zr9=xY"},
                 R"("\u0061\u006B/Q7+Zr9=x\u0059")",
                 R"("***")"},
        MaskCase{"JsonEscapedAndPercentEncodedTogether",
                 {"ak/Q7+Zr9=xY"},
                 R"(ak\/Q7%2bZr9\u003DxY)",
                 "***"},
        MaskCase{"JsonShortEscapes",
                 {"pa\"ss\\wo\trd\n1\r2\b3\f4"},
                 R"({"k":"pa\"ss\\wo\trd\n1\r2\b3\f4"})",
                 R"({"k":"***"})"},
        // Of a character beyond ASCII each UTF-8 byte is percent-encoded, and JSON writes one
        // above U+FFFF as its surrogate pair.
        MaskCase{"NonAsciiPercentEncoded",
                 {"p\xC3\xA4ssw\xC3\xB6rter"},
                 "[p%C3%A4ssw%c3\xB6rter]",
                 "[***]"},
        MaskCase{"NonAsciiJsonEscaped",
                 {"p\xC3\xA4ssw\xC3\xB6rter\xF0\x9F\x98\x80"},
                 R"([p\u00e4ssw\u00F6rter\uD83D\ude00])",
                 "[***]"},
        // One character off, an escape of another character, a hex digit that is none, an
        // escape JSON does not have: each leaves the text as it is.
        MaskCase{"NearMissesStayUnmasked",
                 {"ak/Q7+Zr9=xY"},
                 R"(ak%2FQ7%2BZr9%3DxZ ak\/Q7\u002CZr9=xY ak%2GQ7+Zr9=xY ak\U002FQ7+Zr9=xY)",
                 R"(ak%2FQ7%2BZr9%3DxZ ak\/Q7\u002CZr9=xY ak%2GQ7+Zr9=xY ak\U002FQ7+Zr9=xY)"},
        MaskCase{"OverlappingSecretsInSpellings",
                 {"AAAA1111BBBB", "1111BBBBCCCC"},
                 R"(<%41AAA1111\u0042BBB%43CCC>)",
                 "<***>"},
        MaskCase{"OneSecretInTwoSpellingsInARow",
                 {"ak/Q7+Zr9=xY"},
                 R"(ak%2FQ7%2BZr9%3DxYak\/Q7+Zr9=xY.)",
                 "***."},
        // A long run of escapes that all could start the secret: the last ones that spell it are
        // masked, the run before them is left.
        MaskCase{"ARunOfEscapes",
                 {"AAAAAAAAB"},
                 "%41%41%41%41%41%41%41%41%41%41%41%41B",
                 "%41%41%41%41***"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace ostrevane::cli::io

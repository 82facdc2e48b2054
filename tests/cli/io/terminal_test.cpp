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
        MaskCase{"NothingRegistered", {}, "k3y-s3cr3t", "k3y-s3cr3t"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace ostrevane::cli::io

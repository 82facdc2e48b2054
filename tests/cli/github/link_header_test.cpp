/*
 * Checks, case by case, which URL nextPageLink picks from a reply's headers as the next page. A
 * table of named cases feeds one parameterised test, which compares the returned optional with the
 * expected one. The cases cover the syntax that a Link header may use as well as input that must
 * give no page.
 */
#include "cli/github/link_header.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ostrevane::cli::github {
namespace {

struct LinkCase {
  const char* name;
  std::vector<adapter::HttpHeader> headers;
  // Empty when the headers must yield no next page.
  std::optional<std::string> next;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in its messages;
// without it, the struct would be printed as raw bytes.
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

// The result becomes part of the test's name, so case names must be unique and made of letters,
// digits and underscores only.
std::string caseName(const ::testing::TestParamInfo<LinkCase>& info) { return info.param.name; }

class NextPageLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(NextPageLink, FindsTheFirstNextRelation) {
  EXPECT_EQ(nextPageLink(GetParam().headers), GetParam().next);
}

const std::string kPage2 = "https://api.github.com/repositories/1/actions/runs/42/jobs?page=2";

// Header names and relations match in any letter case, and rel may be unquoted or hold a list of
// relations. Commas and semicolons inside a target or a quoted string do not separate anything: a
// title containing "rel=next" is no relation, and an escaped quote does not end its string. A
// relation must match as a whole word, so "nextpage" gives nothing. Malformed text ends the search
// in its header: in the last case a valid next link follows the garbage, yet no page is expected.
INSTANTIATE_TEST_SUITE_P(
    Links, NextPageLink,
    ::testing::Values(
        LinkCase{"GitHubsForm",
                 {{"Link", "<" + kPage2 +
                               ">; rel=\"next\", <https://api.github.com/x?page=5>; "
                               "rel=\"last\""}},
                 kPage2},
        LinkCase{"NextAfterOthers",
                 {{"link", "<https://a/1>; rel=\"prev\", <https://a/5>; rel=\"last\",<" + kPage2 +
                               ">;rel=next"}},
                 kPage2},
        LinkCase{"RelationListAndCase", {{"LINK", "<" + kPage2 + ">; rel=\"last NEXT\""}}, kPage2},
        LinkCase{"CommaInsideTheTarget",
                 {{"Link", "<https://a/x?ids=1,2>; rel=\"next\""}},
                 std::string("https://a/x?ids=1,2")},
        LinkCase{"OtherParametersAndQuotedCommas",
                 {{"Link", "<https://a/1>; title=\"a, b; rel=next\"; rel=\"prev\", <" + kPage2 +
                               ">; type=\"x\\\"y\"; rel=\"next\""}},
                 kPage2},
        LinkCase{"SecondHeader",
                 {{"Link", "<https://a/1>; rel=\"prev\""},
                  {"X-Other", "<https://a/2>; rel=\"next\""},
                  {"Link", "<" + kPage2 + ">; rel=\"next\""}},
                 kPage2},
        LinkCase{"OnlyLast", {{"Link", "<https://a/5>; rel=\"last\""}}, std::nullopt},
        LinkCase{"NextAsPartOfAName", {{"Link", "<https://a/5>; rel=\"nextpage\""}}, std::nullopt},
        LinkCase{"NoLinkHeader", {{"Content-Type", "application/json"}}, std::nullopt},
        LinkCase{"UnclosedTarget", {{"Link", "<https://a/5; rel=\"next\""}}, std::nullopt},
        LinkCase{"UnclosedQuote", {{"Link", "<https://a/5>; rel=\"next"}}, std::nullopt},
        LinkCase{"GarbageBeforeTheNextLink",
                 {{"Link", "https://a/1; rel=\"next\", <" + kPage2 + ">; rel=\"next\""}},
                 std::nullopt}),
    caseName);

}  // namespace
}  // namespace ostrevane::cli::github

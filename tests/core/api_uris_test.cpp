#include "core/api_uris.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "port/submitter_type.hpp"

namespace ostrevane::core {
namespace {

using port::CommitRef;
using port::CommitSHA;

BuildDescriptor build(std::string module = "m") {
  return BuildDescriptor(port::OrgId::of("o"), port::ProjectId::of("p"),
                         port::ModuleId::of(std::move(module)), port::BuildId::of("b"));
}

struct UploadCase {
  const char* what;
  std::string base;
  std::string submitterId;
  std::optional<std::string> sha;
  std::optional<std::string> ref;
  std::string expected;
};

void PrintTo(const UploadCase& c, std::ostream* os) { *os << c.what; }

class CollectBundle : public ::testing::TestWithParam<UploadCase> {};

TEST_P(CollectBundle, BuildsTheUploadUri) {
  const auto& c = GetParam();
  const ApiUris uris(port::Uri::of(c.base));
  const std::optional<CommitSHA> sha = c.sha ? std::optional(CommitSHA::of(*c.sha)) : std::nullopt;
  const std::optional<CommitRef> ref = c.ref ? std::optional(CommitRef::of(*c.ref)) : std::nullopt;
  const port::Uri upload = uris.collectBundle(
      build(), port::Submitter::of(port::SubmitterType::user, c.submitterId), sha, ref);
  EXPECT_EQ(upload.toString(), c.expected);
}

constexpr const char* kPairs = "submitter=ci-bot&org=o&project=p&module=m&build=b";

INSTANTIATE_TEST_SUITE_P(
    Cases, CollectBundle,
    ::testing::Values(
        UploadCase{"empty path", "https://api.example.com", "ci-bot", std::nullopt, std::nullopt,
                   std::string("https://api.example.com/v1/collect/bundle?") + kPairs},
        UploadCase{"root path", "https://api.example.com/", "ci-bot", std::nullopt, std::nullopt,
                   std::string("https://api.example.com/v1/collect/bundle?") + kPairs},
        UploadCase{"api", "https://h/api", "ci-bot", std::nullopt, std::nullopt,
                   std::string("https://h/api/v1/collect/bundle?") + kPairs},
        UploadCase{"api slash", "https://h/api/", "ci-bot", std::nullopt, std::nullopt,
                   std::string("https://h/api/v1/collect/bundle?") + kPairs},
        UploadCase{"api two slashes", "https://h/api//", "ci-bot", std::nullopt, std::nullopt,
                   std::string("https://h/api//v1/collect/bundle?") + kPairs},
        UploadCase{"submitter id with colon", "https://h", "a:b", std::nullopt, std::nullopt,
                   "https://h/v1/collect/bundle?submitter=a%3Ab&org=o&project=p&module=m&build=b"},
        UploadCase{"sha and ref", "https://h", "ci-bot", "abc123", "refs/heads/main",
                   std::string("https://h/v1/collect/bundle?") + kPairs +
                       "&sha=abc123&ref=refs%2Fheads%2Fmain"},
        UploadCase{"ref without sha", "https://h", "ci-bot", std::nullopt, "v1",
                   std::string("https://h/v1/collect/bundle?") + kPairs + "&ref=v1"},
        UploadCase{"sha without ref", "https://h", "ci-bot", "abc", std::nullopt,
                   std::string("https://h/v1/collect/bundle?") + kPairs + "&sha=abc"},
        UploadCase{"form encoding", "https://h", "ci bot", std::nullopt, "caf\xC3\xA9~*x",
                   "https://h/v1/collect/bundle?submitter=ci+bot&org=o&project=p&module=m&build=b"
                   "&ref=caf%C3%A9%7E*x"},
        UploadCase{"base query first", "https://h/api?a=1", "ci-bot", std::nullopt, std::nullopt,
                   std::string("https://h/api/v1/collect/bundle?a=1&") + kPairs},
        UploadCase{"base query re-encoded", "https://h?x=a/b&flag&y=%7e+z", "ci-bot", std::nullopt,
                   std::nullopt,
                   std::string("https://h/v1/collect/bundle?x=a%2Fb&flag&y=%7E+z&") + kPairs},
        UploadCase{"fragment kept after the query", "https://h/api?a=1#top", "ci-bot", std::nullopt,
                   std::nullopt,
                   std::string("https://h/api/v1/collect/bundle?a=1&") + kPairs + "#top"},
        UploadCase{"authority carried over", "http://u:secret@127.0.0.1:8080/x", "ci-bot",
                   std::nullopt, std::nullopt,
                   std::string("http://u:secret@127.0.0.1:8080/x/v1/collect/bundle?") + kPairs}));

TEST(QueryParameters, EachKindAppendsItsOwnPairs) {
  const port::Uri base = port::Uri::of("https://h/p?k=v");
  EXPECT_EQ(query(base, port::Submitter::of(port::SubmitterType::system, "x")).toString(),
            "https://h/p?k=v&submitter=x");
  EXPECT_EQ(query(base, build("a b")).toString(),
            "https://h/p?k=v&org=o&project=p&module=a+b&build=b");
  EXPECT_EQ(query(base, std::optional(CommitSHA::of("s"))).toString(), "https://h/p?k=v&sha=s");
  EXPECT_EQ(query(base, std::optional<CommitSHA>()), base);
  EXPECT_EQ(query(base, std::optional<CommitRef>()), base);
}

TEST(AsBaseUri, KeepsOnlySchemeAndAuthority) {
  EXPECT_EQ(asBaseUri(port::Uri::of("https://user:pw@host.example:8443/a/b?q=1#frag")).toString(),
            "https://user:pw@host.example:8443");
  EXPECT_EQ(asBaseUri(port::Uri::of("https://api.github.com")).toString(),
            "https://api.github.com");
}

TEST(MaskUserInfo, HidesTheUserInformationOnly) {
  EXPECT_EQ(maskUserInfo(port::Uri::of("https://user:secret@h:1/api?q=1")),
            "https://***@h:1/api?q=1");
  EXPECT_EQ(maskUserInfo(port::Uri::of("https://h/api")), "https://h/api");
  // A password holding "@" of its own is hidden whole.
  EXPECT_EQ(maskUserInfo(port::Uri::of("https://user:p@ss@h:8/")), "https://***@h:8/");
}

TEST(WithoutUserInfo, DropsTheUserInformationAndItsAtSignOnly) {
  EXPECT_EQ(withoutUserInfo(port::Uri::of("https://user:secret@h:1/api?q=1#f")).toString(),
            "https://h:1/api?q=1#f");
  EXPECT_EQ(withoutUserInfo(port::Uri::of("https://token@h")).toString(), "https://h");
  EXPECT_EQ(withoutUserInfo(port::Uri::of("https://@h/")).toString(), "https://h/");
  // A password holding "@" of its own.
  EXPECT_EQ(withoutUserInfo(port::Uri::of("https://user:p@ss@h:8/")).toString(), "https://h:8/");
  // Without user information the address stays exactly as written.
  EXPECT_EQ(withoutUserInfo(port::Uri::of("https://h//a/")).toString(), "https://h//a/");
}

}  // namespace
}  // namespace ostrevane::core

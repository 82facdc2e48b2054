#include "cli/github/commit_data_events.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "adapter/production_randoms.hpp"
#include "cli/github/github_reply_json.hpp"
#include "data/enum_names.hpp"

namespace ostrevane::cli::github {
namespace {

using testing::commitJson;
using testing::readCommit;

constexpr std::int64_t kFallback = 1'714'979'999'000;

std::vector<std::string> attributeLines(const data::DataEvent& event) {
  std::vector<std::string> lines;
  for (const auto& [key, value] : event.attributes()) {
    lines.push_back(key + "=" + value);
  }
  return lines;
}

data::DataEvent commitEvent(const std::string& members,
                            const std::string& ref = "refs/heads/main") {
  adapter::ProductionRandoms randoms;
  std::vector<data::DataEvent> events = CommitDataEvents::dataEvents(
      readCommit(commitJson(members)), "acme/shop", port::CommitRef::of(ref), kFallback, randoms);
  EXPECT_EQ(events.size(), 1u);
  return events.at(0);
}

TEST(CommitDataEvents, ACommitWithEveryKindOfFileInFull) {
  const data::DataEvent event = commitEvent(
      R"("files":[{"filename":"a.cpp","status":"added"},{"filename":"b.cpp","status":"removed"},)"
      R"({"filename":"c.cpp","status":"modified"},{"filename":"d.cpp","status":"renamed"},)"
      R"({"filename":"e.cpp","status":"changed"},{"filename":"f.cpp","status":"copied"},)"
      R"({"filename":"g.cpp","status":"unchanged"}])",
      "refs/pull/7/merge");

  EXPECT_EQ(event.type().value(), "commit");
  EXPECT_EQ(event.status(), data::DataEventStatus::successful);
  EXPECT_EQ(event.timestamp(), 1'714'979'278'000);  // the git committer's date
  EXPECT_EQ(attributeLines(event),
            (std::vector<std::string>{
                "commit.sha=abc123",
                "commit.ref=refs/pull/7/merge",
                "commit.message=Fix the parser",
                "commit.files.added=a.cpp",
                "commit.files.removed=b.cpp",
                "commit.files.modified[0]=c.cpp",
                "commit.files.modified[1]=d.cpp",
                "commit.files.modified[2]=f.cpp",
                "commit.commiter.name=GitHub",
                "commit.commiter.email=noreply@github.example",
                "commit.author.name=Mona Lisa",
                "commit.author.email=mona@example.com",
                "commit.pusher.name=web-flow",
                "commit.pusher.username=web-flow",
                "commit.pusher.email=noreply@github.example",
                "commit.pusher.url=https://github.example/web-flow",
                "commit.pusher.avatarUrl=https://avatars.github.example/u/9?v=4",
                "commit.url=https://github.example/acme/shop/commit/abc123",
                "commit.refUrl=https://github.example/acme/shop/tree/refs/pull/7/merge",
                "git.baseApiUrl=https://api.github.example",
                "git.basePublicUrl=https://github.example",
                "git.baseAvatarUrl=https://avatars.github.example",
                "source.type=GitHubAction",
                "source.url=https://github.example/acme/shop/commit/abc123",
            }));
}

TEST(CommitDataEvents, WithoutFilesOrCommitterDateOrAccountDetails) {
  const data::DataEvent event = commitEvent(
      R"("committer":{"login":"octo","avatar_url":"https://avatars.example:8443/u/5"},)"
      R"("commit":{"message":"m","author":{"name":"A","username":"a-user","email":"a@x"},)"
      R"("committer":{"name":"C","username":"c-user"}})");

  EXPECT_EQ(event.timestamp(), kFallback);
  EXPECT_EQ(attributeLines(event),
            (std::vector<std::string>{
                "commit.sha=abc123",
                "commit.ref=refs/heads/main",
                "commit.message=m",
                "commit.commiter.name=C",
                "commit.commiter.username=c-user",
                "commit.author.name=A",
                "commit.author.username=a-user",
                "commit.author.email=a@x",
                "commit.pusher.name=octo",
                "commit.pusher.username=octo",
                "commit.pusher.avatarUrl=https://avatars.example:8443/u/5",
                "commit.url=https://github.example/acme/shop/commit/abc123",
                "commit.refUrl=https://github.example/acme/shop/tree/refs/heads/main",
                "git.baseApiUrl=https://api.github.example",
                "git.basePublicUrl=https://github.example",
                "git.baseAvatarUrl=https://avatars.example:8443",
                "source.type=GitHubAction",
                "source.url=https://github.example/acme/shop/commit/abc123",
            }));
}

}  // namespace
}  // namespace ostrevane::cli::github

// CI addresses that carry user information ("user:secret@"): the run still works, but the user
// information is in no printed line and in no byte of the upload; the attributes made from the
// addresses carry them without it.

#include <fstream>

#include "cli/commands/collect_fixture.hpp"

namespace ostrevane::cli::testing {
namespace {

enum class Ci { gitHub, gitHubWithToken, gitLab };

class CiAddressUserInfoTest : public CommandRunFixture, public ::testing::WithParamInterface<Ci> {
 protected:
  static constexpr const char* kUser = "ci-user";
  static constexpr const char* kSecret = "-pa55word";

  // "scheme://" + "ci-user:<which>-pa55word@" + the rest of `address`.
  static std::string withUserInfo(const std::string& address, const std::string& which) {
    const std::size_t authority = address.find("://") + 3;
    return address.substr(0, authority) + kUser + ":" + which + kSecret + "@" +
           address.substr(authority);
  }

  std::map<std::string, std::string> variables() {
    if (GetParam() == Ci::gitLab) {
      std::map<std::string, std::string> all = gitLabRun();
      for (const char* name : {"CI_API_V4_URL", "CI_SERVER_URL", "CI_JOB_URL"}) {
        all[name] = withUserInfo(all[name], name);
      }
      return all;
    }
    std::map<std::string, std::string> all = gitHubRun();
    if (GetParam() == Ci::gitHubWithToken) {
      std::ofstream(work() / "ostrevane.json")
          << R"({"collect":{"githubAction":{"enabled":true}}})";
      all["OSTREVANE_GITHUB_TOKEN"] = "ghs_0123456789abcdefABCDEF0123456789abcd";
      all["GITHUB_API_URL"] = github.baseUrl();
      all["GITHUB_REPOSITORY"] = "acme/shop";
      all["GITHUB_RUN_ID"] = "42";
      const auto fixture = [](const std::string& name) {
        return ostrevane::testing::readFile(ostrevane::testing::fixture("github/" + name));
      };
      github.enqueue({.body = fixture("workflow_run.json")});
      github.enqueue({.body = fixture("workflow_jobs_page_1.json")});
      github.enqueue({.body = fixture("commit.json")});
    }
    for (const char* name : {"GITHUB_API_URL", "GITHUB_SERVER_URL"}) {
      all[name] = withUserInfo(all[name], name);
    }
    return all;
  }

  std::vector<NameValue> expectedAttributes() const {
    switch (GetParam()) {
      case Ci::gitHub:
        return gitHubAttributes();
      case Ci::gitHubWithToken: {
        std::vector<NameValue> attributes = gitHubAttributes();
        attributes[0].second = github.baseUrl();
        attributes[4].second = "https://github.com/acme/shop/actions/runs/42";
        return attributes;
      }
      case Ci::gitLab:
        break;
    }
    return gitLabAttributes();
  }

  LoopbackServer github;
};

TEST_P(CiAddressUserInfoTest, LeavesTheUserInformationOutOfOutputAndUpload) {
  server.enqueue({.body = R"({"build":"https://app.example/builds/1"})"});

  ProcessResult result = run({"--verbose", "collect"}, variables());

  ASSERT_EQ(result.exitStatus, 0) << result.err;
  for (const char* hidden : {kUser, kSecret}) {
    EXPECT_EQ(result.out.find(hidden), std::string::npos) << result.out;
    EXPECT_EQ(result.err.find(hidden), std::string::npos) << result.err;
  }
  // The verbose lines show each attribute as it is uploaded.
  for (const auto& [key, value] : expectedAttributes()) {
    EXPECT_NE(result.out.find(":  Attribute " + key + " = " + value + "\n"), std::string::npos)
        << result.out;
  }

  std::vector<Upload> sent = uploads();
  ASSERT_EQ(sent.size(), 1u);
  expectBundle(sent[0], expectedAttributes());
  for (const char* hidden : {kUser, kSecret}) {
    EXPECT_EQ(sent[0].request.target.find(hidden), std::string::npos);
    for (const auto& [name, value] : sent[0].request.headers) {
      EXPECT_EQ(value.find(hidden), std::string::npos) << name;
    }
    for (const auto& member : sent[0].members) {
      EXPECT_EQ(member.content.find(hidden), std::string::npos) << member.name;
    }
  }
  if (GetParam() == Ci::gitHubWithToken) {
    // The API is still reached at the address's host.
    EXPECT_EQ(github.requests().size(), 3u);
  }
}

INSTANTIATE_TEST_SUITE_P(Systems, CiAddressUserInfoTest,
                         ::testing::Values(Ci::gitHub, Ci::gitHubWithToken, Ci::gitLab),
                         [](const auto& param) {
                           switch (param.param) {
                             case Ci::gitHub:
                               return "GitHubActions";
                             case Ci::gitHubWithToken:
                               return "GitHubActionsWithToken";
                             case Ci::gitLab:
                               break;
                           }
                           return "GitLabCi";
                         });

}  // namespace
}  // namespace ostrevane::cli::testing

// `collect` in a GitHub Actions job with an API token: the identity comes from the workflow run
// read from a loopback GitHub API, and the token reaches nothing but that API's requests.

#include <filesystem>
#include <fstream>

#include "cli/commands/collect_fixture.hpp"

namespace ostrevane::cli::testing {
namespace {

const std::string kEnvironmentToken = "ghs_EnvToken0123456789abcdefABCDEF012345";
const std::string kConfiguredToken = "ghp_CfgToken0123456789abcdefABCDEF012345";

std::string fixtureText(const std::string& name) {
  return ostrevane::testing::readFile(ostrevane::testing::fixture("github/" + name));
}

class CollectGitHubTokenTest : public CommandRunFixture {
 protected:
  std::map<std::string, std::string> variables() const {
    std::map<std::string, std::string> all = gitHubRun();
    all["GITHUB_API_URL"] = github.baseUrl();
    all["GITHUB_REPOSITORY"] = "acme/shop";
    all["GITHUB_RUN_ID"] = "42";
    all["OSTREVANE_GITHUB_TOKEN"] = kEnvironmentToken;
    return all;
  }

  void writeConfig(const std::string& githubAction) const {
    std::ofstream(work() / "ostrevane.json")
        << R"({"collect":{"githubAction":)" << githubAction << "}}";
  }

  // Every file under `root` (zip archives also member by member, inflated) that holds `secret`.
  static std::vector<std::string> filesHolding(const std::filesystem::path& root,
                                               const std::string& secret) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file() || entry.path().filename() == "ostrevane.json") {
        continue;
      }
      std::string bytes = ostrevane::testing::readFile(entry.path());
      if (entry.path().extension() == ".zip") {
        for (const auto& member : ostrevane::testing::readArchive(entry.path())) {
          bytes += member.content;
        }
      }
      if (bytes.find(secret) != std::string::npos) {
        found.push_back(entry.path().string());
      }
    }
    return found;
  }

  void expectNowhereBut(const ProcessResult& result, const std::string& token) {
    EXPECT_EQ(result.out.find(token), std::string::npos) << result.out;
    EXPECT_EQ(result.err.find(token), std::string::npos) << result.err;
    for (const Upload& upload : uploads()) {
      EXPECT_EQ(upload.request.target.find(token), std::string::npos);
      for (const auto& [name, value] : upload.request.headers) {
        EXPECT_EQ(value.find(token), std::string::npos) << name;
      }
      for (const auto& member : upload.members) {
        EXPECT_EQ(member.content.find(token), std::string::npos) << member.name;
      }
    }
    EXPECT_EQ(filesHolding(work(), token), std::vector<std::string>{});
    EXPECT_EQ(filesHolding(tmp(), token), std::vector<std::string>{});
    for (const RecordedRequest& request : github.requests()) {
      EXPECT_EQ(request.header("Authorization"), "token " + token);
    }
  }

  LoopbackServer github;
  LoopbackServer elsewhere;
};

TEST_F(CollectGitHubTokenTest, TakesTheIdentityFromTheRunAndShowsTheTokenNowhere) {
  writeConfig(R"({"enabled":true,"token":")" + kConfiguredToken + R"("})");
  github.enqueue({.body = fixtureText("workflow_run.json")});
  github.enqueue(
      {.body = fixtureText("workflow_jobs_page_1.json"),
       .headers = {{"Link", "<" + elsewhere.baseUrl() + "/jobs?page=2>; rel=\"next\""}}});
  github.enqueue({.status = 404, .body = R"({"message":"Not Found"})"});
  server.enqueue({.body = R"({"build":"https://app.example/builds/42"})"});

  ProcessResult result = run({"--verbose", "collect"}, variables());

  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out.rfind("Ostrevane CLI v.0.0.15 - GitHub Action (with GitHub Api token)\n", 0),
            0u)
      << result.out;
  EXPECT_NE(result.out.find(R"("token": "***")"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find(":  GitHub workflow jobs: the next page is not on the API's host, so "
                            "2 jobs of 1 page are read\n"),
            std::string::npos)
      << result.out;
  EXPECT_NE(
      result.out.find(":  GitHub commit 6dcb09b5b57875f334f61aebed695e2e4193db5e in repo "
                      "acme/shop is left out: Failure(reason=RemoteFailure(method=GET, "
                      "uri=/repos/acme/shop/commits/6dcb09b5b57875f334f61aebed695e2e4193db5e, "
                      "status=404 , message={\"message\":\"Not Found\"}))\n"),
      std::string::npos)
      << result.out;
  EXPECT_TRUE(elsewhere.requests().empty());

  std::vector<Upload> sent = uploads();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].request.queryParameters,
            (std::vector<NameValue>{{"submitter", "hubot"},
                                    {"org", "acme"},
                                    {"project", "shop"},
                                    {"module", "Build & test"},
                                    {"build", "42_2"},
                                    {"sha", "6dcb09b5b57875f334f61aebed695e2e4193db5e"},
                                    {"ref", "refs/heads/main"}}));
  ASSERT_EQ(github.requests().size(), 3u);
  expectNowhereBut(result, kConfiguredToken);
  EXPECT_EQ(result.out.find(kEnvironmentToken), std::string::npos);
}

TEST_F(CollectGitHubTokenTest, AFailedRunReadEndsTheRunWithStatusOneAndNoUpload) {
  github.enqueue({.status = 401,
                  .body = R"({"message":"Bad credentials","documentation_url":"https://docs.)"
                          R"(github.com/rest","status":"401"})"});
  writeConfig(R"({"enabled":true})");

  ProcessResult result = run({"--verbose", "collect"}, variables());

  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_NE(result.err.find("Could not get GitHub workflow run 42 in repo acme/shop: "
                            "Failure(reason=RemoteFailure(method=GET, "
                            "uri=/repos/acme/shop/actions/runs/42, status=401 , "
                            "message={\"message\":\"Bad credentials\""),
            std::string::npos)
      << result.err;
  EXPECT_TRUE(server.requests().empty());
  expectNowhereBut(result, kEnvironmentToken);
}

TEST_F(CollectGitHubTokenTest, AnEmptyEnvironmentTokenLeavesThePlainGitHubForm) {
  writeConfig(R"({"enabled":true})");
  std::map<std::string, std::string> all = variables();
  server.enqueue({.body = R"({"build":"https://app.example/builds/1"})"});
  // The fixture removes a variable given as empty; this one must stay, set to "".
  all.erase("OSTREVANE_GITHUB_TOKEN");
  std::map<std::string, std::string> environment = baseVariables();
  environment.insert(all.begin(), all.end());
  environment["OSTREVANE_GITHUB_TOKEN"] = "";
  ProcessResult result = ostrevane::testing::runProcess(
      {.arguments = {OSTREVANE_BINARY, "--base-url=" + server.baseUrl(), "collect"},
       .environment = environment,
       .workingDirectory = work()});

  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out.rfind("Ostrevane CLI v.0.0.15 - GitHub Action\n", 0), 0u) << result.out;
  EXPECT_TRUE(github.requests().empty());
}

}  // namespace
}  // namespace ostrevane::cli::testing

// Replies that quote a secret back: whatever the GitHub API or the upload service sends is
// printed with the GitHub token and the API key masked, in error messages on standard error and
// in verbose lines alike.

#include <fstream>

#include "cli/commands/collect_fixture.hpp"

namespace ostrevane::cli::testing {
namespace {

const std::string kToken = "ghs_Echo0123456789abcdefABCDEF0123456789";

// The first run of 8 consecutive characters of `secret` that `text` shows, or nullopt.
std::optional<std::string> pieceOfSecretIn(std::string_view text, std::string_view secret) {
  constexpr std::size_t kPiece = 8;
  for (std::size_t at = 0; at + kPiece <= secret.size(); ++at) {
    if (text.find(secret.substr(at, kPiece)) != std::string_view::npos) {
      return std::string(secret.substr(at, kPiece));
    }
  }
  return std::nullopt;
}

enum class TokenFrom { environment, configuration };

class EchoedSecretsTest : public CommandRunFixture {
 protected:
  // A GitHub Actions job whose token comes from `from`, against the loopback GitHub API.
  std::map<std::string, std::string> gitHubWithToken(TokenFrom from = TokenFrom::environment) {
    std::map<std::string, std::string> all = gitHubRun();
    all["GITHUB_API_URL"] = github.baseUrl();
    all["GITHUB_REPOSITORY"] = "acme/shop";
    all["GITHUB_RUN_ID"] = "42";
    if (from == TokenFrom::environment) {
      writeConfig(R"({"enabled":true})");
      all["OSTREVANE_GITHUB_TOKEN"] = kToken;
    } else {
      writeConfig(R"({"enabled":true,"token":")" + kToken + R"("})");
    }
    return all;
  }

  void writeConfig(const std::string& githubAction) const {
    std::ofstream(work() / "ostrevane.json")
        << R"({"collect":{"githubAction":)" << githubAction << "}}";
  }

  static void expectShownNowhere(const ProcessResult& result, const std::string& secret) {
    EXPECT_EQ(result.out.find(secret), std::string::npos) << result.out;
    EXPECT_EQ(result.err.find(secret), std::string::npos) << result.err;
  }

  LoopbackServer github;
};

class EchoedTokenTest : public EchoedSecretsTest,
                        public ::testing::WithParamInterface<TokenFrom> {};

TEST_P(EchoedTokenTest, ARunCallRejectionThatQuotesTheTokenIsPrintedMasked) {
  github.enqueue(
      {.status = 401, .body = R"({"message":"Bad credentials for token )" + kToken + R"("})"});

  ProcessResult result = run({"--verbose", "collect"}, gitHubWithToken(GetParam()));

  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_NE(result.err.find("uri=/repos/acme/shop/actions/runs/42, status=401 , "
                            "message={\"message\":\"Bad credentials for token ***\"}))"),
            std::string::npos)
      << result.err;
  expectShownNowhere(result, kToken);
  ASSERT_EQ(github.requests().size(), 1u);
  EXPECT_EQ(github.requests()[0].header("Authorization"), "token " + kToken);
}

INSTANTIATE_TEST_SUITE_P(TokenSources, EchoedTokenTest,
                         ::testing::Values(TokenFrom::environment, TokenFrom::configuration),
                         [](const auto& param) {
                           return param.param == TokenFrom::environment ? "Environment"
                                                                        : "Configuration";
                         });

TEST_F(EchoedSecretsTest, VerboseLinesAndTheBuildAddressShowNeitherSecret) {
  github.enqueue({.body = ostrevane::testing::readFile(
                      ostrevane::testing::fixture("github/workflow_run.json"))});
  github.enqueue({.body = ostrevane::testing::readFile(
                      ostrevane::testing::fixture("github/workflow_jobs_page_1.json"))});
  github.enqueue({.status = 404,
                  .body = "no commit for token " + kToken + " and key " + std::string(kApiKey)});
  server.enqueue({.body = R"({"build":"https://app.example/builds/42?key=)" + std::string(kApiKey) +
                          "&token=" + kToken + R"("})"});

  ProcessResult result = run({"--verbose", "collect"}, gitHubWithToken());

  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_NE(result.out.find("status=404 , message=no commit for token *** and key ***))\n"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("\nBuild: https://app.example/builds/42?key=***&token=***\n"),
            std::string::npos)
      << result.out;
  expectShownNowhere(result, kToken);
  expectShownNowhere(result, kApiKey);
}

// Of a reply body that is not used only the first 64 KiB are read, and the cut may fall inside a
// secret that the body quotes: wherever it falls, no 8 characters of the secret in a row are
// printed, while the rest of the body is.
TEST_F(EchoedSecretsTest, ASecretThatTheCutOfAnUnusedBodySplitsShowsNoPieceOfItself) {
  constexpr std::size_t kCap = 64 * 1024;
  struct Case {
    std::string name;
    std::string secret;
    // The GitHub run call answers with the body, or else the upload service does.
    bool gitHub;
  };
  for (const Case& c : std::vector<Case>{{"token quoted by GitHub", kToken, true},
                                         {"key quoted by GitHub", kApiKey, true},
                                         {"key quoted by the upload service", kApiKey, false}}) {
    for (std::size_t at = kCap - c.secret.size() - 1; at <= kCap + 1; ++at) {
      SCOPED_TRACE(c.name + " at " + std::to_string(at));
      std::string body(kCap + 256, '.');
      body.replace(at, c.secret.size(), c.secret);
      (c.gitHub ? github : server).enqueue({.status = 404, .body = body});

      ProcessResult result =
          run({"--verbose", "collect"}, c.gitHub ? gitHubWithToken() : gitLabRun());

      EXPECT_EQ(pieceOfSecretIn(result.out, c.secret), std::nullopt);
      EXPECT_EQ(pieceOfSecretIn(result.err, c.secret), std::nullopt);
      if (c.gitHub) {
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_NE(result.err.find("status=404 , message=" + std::string(kCap - 64, '.')),
                  std::string::npos);
      } else {
        EXPECT_NE(result.out.find("[404]\n"), std::string::npos) << result.out;
      }
    }
  }
}

// An upload reply that cannot be read ends `collect` with its message, and `trace` reports it
// and runs its command; both print the message with the key masked.
class EchoedApiKeyTest : public EchoedSecretsTest,
                         public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(EchoedApiKeyTest, AnUnreadableUploadReplyThatQuotesTheKeyIsPrintedMasked) {
  // A line break in the fragment makes the address unreadable; the message quotes it.
  server.setDefaultReply(
      {.body = R"({"build":"https://app.example/#for )" + std::string(kApiKey) + R"(\n"})"});

  ProcessResult result = run(GetParam(), gitLabRun());

  EXPECT_NE(result.err.find("Invalid Uri: https://app.example/#for ***%0A"), std::string::npos)
      << result.err;
  expectShownNowhere(result, kApiKey);
  EXPECT_FALSE(server.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(Commands, EchoedApiKeyTest,
                         ::testing::Values(std::vector<std::string>{"collect"},
                                           std::vector<std::string>{"trace", "--name", "t", "--",
                                                                    "true"}),
                         [](const auto& param) { return param.param.front(); });

}  // namespace
}  // namespace ostrevane::cli::testing

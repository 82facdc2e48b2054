// Replies that quote a secret back: whatever the GitHub API or the upload service sends is
// printed with the GitHub token and the API key masked, in error messages on standard error and
// in verbose lines alike, as they are, percent-encoded or JSON-escaped.

#include <fstream>

#include "cli/commands/collect_fixture.hpp"
#include "text/ascii.hpp"
#include "text/utf8.hpp"

namespace ostrevane::cli::testing {
namespace {

const std::string kToken = "ghs_Echo0123456789abcdefABCDEF0123456789";
// An API key as base64 writes it, with the characters that a URI or JSON escapes.
const std::string kBase64Key = "ak/Q7+Zr9=xYb4/Tn+Wp2=Lc";

// `text` with each escape in it read once: "%XX", JSON's "\uXXXX" (a surrogate pair as one
// character), "\/" and the other short escapes of JSON.
std::string decodedOnce(std::string_view text) {
  const auto hex = [&](std::size_t at, std::size_t digits) -> std::optional<char32_t> {
    if (at + digits > text.size()) {
      return std::nullopt;
    }
    char32_t value = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
      const int digit = ostrevane::text::hexDigitValue(text[i]);
      if (digit < 0) {
        return std::nullopt;
      }
      value = value * 16 + static_cast<char32_t>(digit);
    }
    return value;
  };
  constexpr std::string_view kShortEscapes = "/\"\\bfnrt";
  constexpr std::string_view kShortEscaped = "/\"\\\b\f\n\r\t";
  std::string decoded;
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == '%' && hex(at + 1, 2)) {
      decoded += static_cast<char>(*hex(at + 1, 2));
      at += 3;
    } else if (text.substr(at, 2) == "\\u" && hex(at + 2, 4)) {
      char32_t codePoint = *hex(at + 2, 4);
      at += 6;
      if (codePoint >= 0xD800 && codePoint <= 0xDBFF && text.substr(at, 2) == "\\u" &&
          hex(at + 2, 4) && *hex(at + 2, 4) >= 0xDC00 && *hex(at + 2, 4) <= 0xDFFF) {
        codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (*hex(at + 2, 4) - 0xDC00);
        at += 6;
      }
      ostrevane::text::appendUtf8(decoded, codePoint);
    } else if (text[at] == '\\' && at + 1 < text.size() &&
               kShortEscapes.find(text[at + 1]) != std::string_view::npos) {
      decoded += kShortEscaped[kShortEscapes.find(text[at + 1])];
      at += 2;
    } else {
      decoded += text[at++];
    }
  }
  return decoded;
}

// The first run of 8 consecutive characters of `secret` that `text` shows, as it is or with its
// escapes read, or nullopt.
std::optional<std::string> pieceOfSecretIn(std::string_view text, std::string_view secret) {
  constexpr std::size_t kPiece = 8;
  const std::string decoded = decodedOnce(text);
  for (std::size_t at = 0; at + kPiece <= secret.size(); ++at) {
    const std::string_view piece = secret.substr(at, kPiece);
    if (text.find(piece) != std::string_view::npos || decoded.find(piece) != std::string::npos) {
      return std::string(piece);
    }
  }
  return std::nullopt;
}

// `secret` with every character written as JSON's "\uXXXX" (ASCII only).
std::string everyCharacterJsonEscaped(std::string_view secret) {
  std::string escaped;
  for (const char c : secret) {
    constexpr std::string_view kHex = "0123456789abcdef";
    escaped += "\\u00";
    escaped += kHex[static_cast<unsigned char>(c) >> 4];
    escaped += kHex[static_cast<unsigned char>(c) & 0x0F];
  }
  return escaped;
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

// The key and the token as a reply may spell them.
struct Spelling {
  const char* name;
  std::string key;
  std::string token;
};

void PrintTo(const Spelling& spelling, std::ostream* os) { *os << spelling.name; }

// An address carries a secret percent-encoded, each character in its own way: the build's
// address and a verbose line that quotes a reply show no piece of either.
class EchoedUrlEncodedSecretsTest : public EchoedSecretsTest,
                                    public ::testing::WithParamInterface<Spelling> {};

TEST_P(EchoedUrlEncodedSecretsTest, TheBuildAddressAndACommitReplyShowNoPieceOfEither) {
  const Spelling& spelled = GetParam();
  github.enqueue({.body = ostrevane::testing::readFile(
                      ostrevane::testing::fixture("github/workflow_run.json"))});
  github.enqueue({.body = ostrevane::testing::readFile(
                      ostrevane::testing::fixture("github/workflow_jobs_page_1.json"))});
  github.enqueue(
      {.status = 404, .body = "no commit at /x?key=" + spelled.key + "&token=" + spelled.token});
  server.enqueue({.body = R"({"build":"https://app.example/builds/42?k=)" + spelled.key +
                          "&t=" + spelled.token + R"("})"});
  std::map<std::string, std::string> variables = gitHubWithToken();
  variables["OSTREVANE_API_KEY"] = kBase64Key;

  ProcessResult result = run({"--verbose", "collect"}, variables);

  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_NE(result.out.find("status=404 , message=no commit at /x?key=***&token=***))\n"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("\nBuild: https://app.example/builds/42?k=***&t=***\n"),
            std::string::npos)
      << result.out;
  for (const std::string& secret : {kBase64Key, kToken}) {
    EXPECT_EQ(pieceOfSecretIn(result.out, secret), std::nullopt) << result.out;
    EXPECT_EQ(pieceOfSecretIn(result.err, secret), std::nullopt) << result.err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, EchoedUrlEncodedSecretsTest,
    ::testing::Values(Spelling{"UpperCase", "ak%2FQ7%2BZr9%3DxYb4%2FTn%2BWp2%3DLc",
                               "ghs%5FEcho0123456789abcdefABCDEF0123456789"},
                      Spelling{"LowerCase", "ak%2fQ7%2bZr9%3dxYb4%2fTn%2bWp2%3dLc",
                               "%67hs_Echo0123456789abcdef%41BCDEF0123456789"},
                      Spelling{"InPartInEitherCase", "ak%2FQ7+Zr9%3dxYb4/Tn%2bWp2=Lc",
                               "ghs_Echo%30123456789abcdefABCDEF012345678%39"}),
    [](const auto& param) { return std::string(param.param.name); });

// A JSON reply carries a secret JSON-escaped, each character in its own way: the remote failure
// that quotes the reply shows no piece of either.
class EchoedJsonEscapedSecretsTest : public EchoedSecretsTest,
                                     public ::testing::WithParamInterface<Spelling> {};

TEST_P(EchoedJsonEscapedSecretsTest, ARunCallRejectionThatQuotesThemIsPrintedMasked) {
  const Spelling& spelled = GetParam();
  github.enqueue({.status = 401,
                  .body = R"({"message":"Bad credentials","key":")" + spelled.key +
                          R"(","token":")" + spelled.token + R"("})"});
  std::map<std::string, std::string> variables = gitHubWithToken();
  variables["OSTREVANE_API_KEY"] = kBase64Key;

  ProcessResult result = run({"--verbose", "collect"}, variables);

  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_NE(result.err.find("uri=/repos/acme/shop/actions/runs/42, status=401 , message="
                            R"({"message":"Bad credentials","key":"***","token":"***"}))"),
            std::string::npos)
      << result.err;
  for (const std::string& secret : {kBase64Key, kToken}) {
    EXPECT_EQ(pieceOfSecretIn(result.out, secret), std::nullopt) << result.out;
    EXPECT_EQ(pieceOfSecretIn(result.err, secret), std::nullopt) << result.err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, EchoedJsonEscapedSecretsTest,
    ::testing::Values(Spelling{"SlashAndUpperCase", R"(ak\/Q7\u002BZr9\u003DxYb4\/Tn\u002BWp2=Lc)",
                               R"(\u0067hs_Echo0123456789abcdefABCDEF0123456789)"},
                      Spelling{"LowerCase", R"(ak\u002fQ7\u002bZr9\u003dxYb4\u002fTn+Wp2\u003dLc)",
                               R"(ghs_Echo0123456789abcdef\u0041BCDEF012345678\u0039)"},
                      Spelling{"EveryCharacter", everyCharacterJsonEscaped(kBase64Key),
                               everyCharacterJsonEscaped(kToken)},
                      Spelling{"WithPercentEncoding", R"(ak\/Q7%2BZr9\u003dxYb4%2fTn+Wp2=Lc)",
                               R"(ghs_Echo%30123456789abcdef\u0041BCDEF0123456789)"}),
    [](const auto& param) { return std::string(param.param.name); });

// Of a reply body that is not used only the first 64 KiB are read, and the cut may fall inside a
// secret that the body quotes: wherever it falls, no 8 characters of the secret in a row are
// printed, while the rest of the body is. So for a secret that the body spells with escapes.
TEST_F(EchoedSecretsTest, ASecretThatTheCutOfAnUnusedBodySplitsShowsNoPieceOfItself) {
  constexpr std::size_t kCap = 64 * 1024;
  struct Case {
    std::string name;
    std::string secret;
    // The secret as the body writes it.
    std::string quoted;
    // The GitHub run call answers with the body, or else the upload service does.
    bool gitHub;
    std::string apiKey = kApiKey;
  };
  const std::string percentKey = "ak%2FQ7%2bZr9%3DxYb4%2fTn+Wp2%3dLc";
  for (const Case& c : std::vector<Case>{
           {"token quoted by GitHub", kToken, kToken, true},
           {"key quoted by GitHub", kApiKey, kApiKey, true},
           {"key quoted by the upload service", kApiKey, kApiKey, false},
           {"key percent-encoded by GitHub", kBase64Key, percentKey, true, kBase64Key},
           {"key JSON-escaped by GitHub", kBase64Key, R"(ak\/Q7\u002BZr9\u003dxYb4\/Tn+Wp2=Lc)",
            true, kBase64Key},
           {"token JSON-escaped in part by GitHub", kToken,
            R"(\u0067hs_Echo0123456789abcdef\u0041BCDEF012345678\u0039)", true},
           {"key percent-encoded by the upload service", kBase64Key, percentKey, false,
            kBase64Key}}) {
    for (std::size_t at = kCap - c.quoted.size() - 1; at <= kCap + 1; ++at) {
      SCOPED_TRACE(c.name + " at " + std::to_string(at));
      std::string body(kCap + 256, '.');
      body.replace(at, c.quoted.size(), c.quoted);
      (c.gitHub ? github : server).enqueue({.status = 404, .body = body});
      std::map<std::string, std::string> variables = c.gitHub ? gitHubWithToken() : gitLabRun();
      variables["OSTREVANE_API_KEY"] = c.apiKey;

      ProcessResult result = run({"--verbose", "collect"}, variables);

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

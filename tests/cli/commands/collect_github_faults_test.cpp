// `collect` and `trace` in this process, in a GitHub Actions job with an API token, against a
// loopback GitHub API that shows the faults the real one shows: 5xx and rate-limit replies,
// stalls, dropped connections, pages of real size, a "Link" that loops. The GitHub client's
// waits and bounds and the HTTP client's stall check are made small, so that each case costs a
// second or two.

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "adapter/http_client.hpp"
#include "adapter/production_randoms.hpp"
#include "cli/commands/collect_fixture.hpp"
#include "cli/commands/ostrevane_root_command.hpp"
#include "cli/io/clock.hpp"
#include "support/scoped_environment.hpp"

namespace ostrevane::cli::testing {
namespace {

using ostrevane::testing::ScopedCurrentDirectory;
using ostrevane::testing::ScopedVariable;
using namespace std::chrono_literals;

const std::string kToken = "ghs_F4u1tyAp1T0ken0123456789abcdefABCDEF";
const std::string kSha = "6dcb09b5b57875f334f61aebed695e2e4193db5e";
const std::string kRunFailure =
    "Could not get GitHub workflow run 42 in repo acme/shop: Failure(reason=RemoteFailure("
    "method=GET, uri=/repos/acme/shop/actions/runs/42, status=";

std::string fixtureText(const std::string& name) {
  return ostrevane::testing::readFile(ostrevane::testing::fixture("github/" + name));
}

// `json` with the first `from` replaced by `to`.
std::string replaced(std::string json, const std::string& from, const std::string& to) {
  const std::size_t at = json.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? json : json.replace(at, from.size(), to);
}

std::string valueOf(const data::DataEvent& event, const std::string& key) {
  const std::string* value = event.attributes().find(key);
  return value ? *value : "-";
}

// A page of `count` matrix jobs with `steps` steps each, announcing `total` jobs: the size of
// what GitHub sends for a large matrix.
std::string jobsPage(int count, int steps, int total) {
  std::string jobs;
  for (int job = 0; job < count; ++job) {
    std::string stepsText;
    for (int step = 1; step <= steps; ++step) {
      stepsText += (step == 1 ? "" : ",") + std::string(R"({"name":"Run matrix step )") +
                   std::to_string(step) +
                   R"( with a longer descriptive name","status":"completed",)"
                   R"("conclusion":"success","number":)" +
                   std::to_string(step) +
                   R"(,"started_at":"2024-05-06T07:08:12Z","completed_at":"2024-05-06T07:08:14Z"})";
    }
    const std::string id = std::to_string(500000000 + job);
    jobs += (job == 0 ? "" : ",") + std::string(R"({"id":)") + id +
            R"(,"run_id":42,"workflow_name":"Build & test","head_branch":"main",)"
            R"("run_url":"https://api.github.com/repos/acme/shop/actions/runs/42","run_attempt":2,)"
            R"("head_sha":")" +
            kSha + R"(","url":"https://api.github.com/repos/acme/shop/actions/jobs/)" + id +
            R"(","html_url":"https://github.com/acme/shop/actions/runs/42/job/)" + id +
            R"(","status":"completed","conclusion":"success","started_at":"2024-05-06T07:08:12Z",)"
            R"("completed_at":"2024-05-06T07:10:40Z","name":"test (linux, )" +
            std::to_string(job) + R"j()","labels":["ubuntu-latest"],"steps":[)j" + stepsText + "]}";
  }
  return R"({"total_count":)" + std::to_string(total) + R"(,"jobs":[)" + jobs + "]}";
}

// The commit of the fixture with `count` changed files, each with a patch of `patchSize` bytes.
std::string commitWithFiles(int count, std::size_t patchSize) {
  std::string files;
  for (int file = 0; file < count; ++file) {
    files += (file == 0 ? "" : ",") + std::string(R"({"filename":"src/module/file_)") +
             std::to_string(file) + R"(.cpp","status":"modified","patch":")" +
             std::string(patchSize, 'p') + R"("})";
  }
  return replaced(fixtureText("commit.json"), R"("files": [)", R"("files": [)" + files + ",");
}

struct Outcome {
  int status = 0;
  std::string out;
  std::string err;
};

class GitHubApiFaultsTest : public CommandRunFixture {
 protected:
  GitHubApiFaultsTest() {
    std::ofstream(work() / "ostrevane.json") << R"({"collect":{"githubAction":{"enabled":true}}})";
    server.setDefaultReply({.body = R"({"build":"https://app.example/builds/42"})"});
  }

  // The call of `words` in this process, in run 42 (attempt 2) of acme/shop, triggered by
  // octocat.
  Outcome call(const std::vector<std::string>& words) {
    ScopedVariable tmpdir("TMPDIR", tmp().string());
    ScopedCurrentDirectory cwd(work());
    std::ostringstream out;
    std::ostringstream err;
    io::Terminal terminal(out, err);
    io::SystemClock clock;
    adapter::HttpClient handler(httpOptions);
    adapter::ProductionRandoms randoms;
    const env::Environment environment =
        environmentWith(gitHubVariables(), {{"GITHUB_API_URL", apiUrl.value_or(github.baseUrl())},
                                            {"GITHUB_REPOSITORY", "acme/shop"},
                                            {"GITHUB_RUN_ID", "42"},
                                            {"OSTREVANE_GITHUB_TOKEN", kToken},
                                            {"OSTREVANE_API_KEY", kApiKey}});
    std::vector<std::string> arguments{"--base-url=" + server.baseUrl()};
    arguments.insert(arguments.end(), words.begin(), words.end());
    Outcome outcome;
    try {
      auto root =
          commands::Ostrevane(environment, clock, handler, randoms, terminal, githubOptions);
      outcome.status = commands::OstrevaneCommand::main(*root, arguments);
    } catch (const std::exception& error) {
      // As the program's entry reports an error that no layer handles.
      err << error.what() << '\n';
      outcome.status = 1;
    }
    outcome.out = out.str();
    outcome.err = err.str();
    EXPECT_EQ(outcome.out.find(kToken), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.err.find(kToken), std::string::npos) << outcome.err;
    return outcome;
  }

  // The events that the GitHub integration made in the one upload.
  std::vector<data::DataEvent> gitHubEvents() {
    std::vector<Upload> sent = uploads();
    EXPECT_EQ(sent.size(), 1u);
    std::vector<data::DataEvent> events;
    for (const Upload& upload : sent) {
      for (const data::DataEvent& event : upload.events) {
        if (valueOf(event, "collector.id") == "githubAction") {
          events.push_back(event);
        }
      }
    }
    return events;
  }

  static std::size_t countOf(const std::vector<data::DataEvent>& events,
                             const data::DataEventType& type) {
    return static_cast<std::size_t>(std::count_if(
        events.begin(), events.end(), [&](const data::DataEvent& e) { return e.type() == type; }));
  }

  // The run, then its jobs on two pages (the fixture's three), then the commit.
  void serveRunAndJobs() {
    github.enqueue({.body = fixtureText("workflow_run.json")});
    github.enqueue({.body = fixtureText("workflow_jobs_page_1.json"),
                    .headers = {{"Link", "<" + github.baseUrl() + "/jobs?page=2>; rel=\"next\""}}});
    github.enqueue({.body = fixtureText("workflow_jobs_page_2.json")});
  }

  // GITHUB_API_URL when not the GitHub server's base.
  std::optional<std::string> apiUrl;
  adapter::HttpClientOptions httpOptions{.stallTime = 1s};
  cli::github::GitHubClientOptions githubOptions{
      .firstWait = 10ms, .maxRetryAfter = 1s, .shortCallBound = 1500ms};
  LoopbackServer github;
};

struct RunFault {
  const char* name;
  // What every attempt at the run gets.
  ScriptedReply reply;
  // The attempts the call makes.
  std::size_t attempts;
  // The start of the one line on standard error.
  std::string err;
  // Given before "--": the identity options.
  std::vector<std::string> options{};
};

void PrintTo(const RunFault& c, std::ostream* os) { *os << c.name; }

class TraceWithoutTheRun : public GitHubApiFaultsTest,
                           public ::testing::WithParamInterface<RunFault> {};

// Under `trace` a run that cannot be read costs the identity it would give, never the command:
// one line says why, the identity and the submitter come from the job's variables as without a
// token, and the call ends with the command's status.
TEST_P(TraceWithoutTheRun, RunsTheCommandWithTheIdentityOfTheEnvironment) {
  const RunFault& c = GetParam();
  github.setDefaultReply(c.reply);
  std::vector<std::string> words{"trace", "--name", "unit-tests"};
  words.insert(words.end(), c.options.begin(), c.options.end());
  words.insert(words.end(), {"--", "sh", "-c", "touch ran; exit 3"});

  const Outcome outcome = call(words);

  EXPECT_EQ(outcome.status, 3) << outcome.err;
  EXPECT_TRUE(std::filesystem::exists(work() / "ran"));
  EXPECT_EQ(outcome.err.rfind(c.err, 0), 0u) << outcome.err;
  EXPECT_TRUE(outcome.err.ends_with(
      "; the identity is taken from the GitHub Actions environment instead\n"))
      << outcome.err;
  EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
  EXPECT_EQ(github.requests().size(), c.attempts);

  const std::vector<Upload> sent = uploads();
  ASSERT_EQ(sent.size(), 2u);
  for (const Upload& upload : sent) {
    const auto& query = upload.request.queryParameters;
    ASSERT_GE(query.size(), 5u);
    // The run's triggering actor is hubot; the job's variables name octocat.
    EXPECT_EQ(query[0], (NameValue{"submitter", "octocat"}));
    if (c.options.empty()) {
      EXPECT_EQ(query[1], (NameValue{"org", "acme"}));
      EXPECT_EQ(query[2], (NameValue{"project", "shop"}));
      EXPECT_EQ(query[4], (NameValue{"build", "42_2"}));
    } else {
      EXPECT_EQ(query[1], (NameValue{"org", "o"}));
      EXPECT_EQ(query[4], (NameValue{"build", "b"}));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, TraceWithoutTheRun,
    ::testing::Values(
        RunFault{"ServerError", {.status = 500, .body = "oops"}, 3, kRunFailure + "500 "},
        RunFault{"ServerErrorWithEveryOptionGiven",
                 {.status = 500, .body = "oops"},
                 3,
                 kRunFailure + "500 ",
                 {"--org", "o", "--project", "p", "--module", "m", "--build", "b", "--sha", kSha,
                  "--ref", "refs/heads/main"}},
        // Asks for a longer wait than the client takes: the call ends with that reply.
        RunFault{"TooManyRequests",
                 {.status = 429, .headers = {{"Retry-After", "60"}}},
                 1,
                 kRunFailure + "429 "},
        RunFault{"RateLimited",
                 {.status = 403,
                  .body = R"({"message":"API rate limit exceeded"})",
                  .headers = {{"x-ratelimit-remaining", "0"}}},
                 3,
                 kRunFailure + "403 "},
        RunFault{"HtmlPage",
                 {.body = "<html><body>Unicorn!</body></html>", .contentType = "text/html"},
                 1,
                 "Could not get GitHub workflow run: "},
        RunFault{"DropsTheConnection",
                 {.closeWithoutReply = true},
                 3,
                 "Could not get GitHub workflow run: HTTP GET http://127.0.0.1:"}),
    [](const ::testing::TestParamInfo<RunFault>& runFault) {
      return std::string(runFault.param.name);
    });

// With the stall check off, only the short bound of the run call, its retries included, ends a
// run call that never answers.
TEST_F(GitHubApiFaultsTest, TraceWaitsSecondsForAStalledRunNotTheClientsBound) {
  httpOptions.stallSpeed = 0;
  github.setDefaultReply({.delay = 30s});
  const auto start = std::chrono::steady_clock::now();

  const Outcome outcome = call({"trace", "--name", "t", "--", "sh", "-c", "exit 0"});

  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err.rfind(kRunFailure + "504 Client Error: Client Timeout", 0), 0u)
      << outcome.err;
  // Generous: the client's own bound is ten minutes.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
}

TEST_F(GitHubApiFaultsTest, CollectStillEndsWhenTheRunCannotBeRead) {
  github.setDefaultReply({.status = 502, .body = "bad gateway"});

  const Outcome outcome = call({"collect"});

  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err.rfind(kRunFailure + "502 , message=bad gateway))", 0), 0u) << outcome.err;
  EXPECT_EQ(github.requests().size(), 3u);
  EXPECT_TRUE(server.requests().empty());
}

// One 502 on the run and one 503 on the second page of jobs are tried again: the run uploads
// whole, with a verbose line for each retry.
TEST_F(GitHubApiFaultsTest, TransientErrorsAreTriedAgain) {
  github.enqueue({.status = 502, .body = "bad gateway"});
  github.enqueue({.body = fixtureText("workflow_run.json")});
  github.enqueue({.body = fixtureText("workflow_jobs_page_1.json"),
                  .headers = {{"Link", "<" + github.baseUrl() + "/jobs?page=2>; rel=\"next\""}}});
  github.enqueue({.status = 503, .headers = {{"Retry-After", "0"}}});
  github.enqueue({.body = fixtureText("workflow_jobs_page_2.json")});
  github.enqueue({.body = fixtureText("commit.json")});

  const Outcome outcome = call({"--verbose", "collect"});

  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.out.find(":  GitHub API: GET /repos/acme/shop/actions/runs/42 answered 502; "
                             "attempt 2 of 3 in 10 ms\n"),
            std::string::npos)
      << outcome.out;
  EXPECT_NE(
      outcome.out.find(":  GitHub API: GET /jobs?page=2 answered 503; attempt 2 of 3 in 0 s\n"),
      std::string::npos)
      << outcome.out;
  EXPECT_EQ(github.requests().size(), 6u);
  const std::vector<data::DataEvent> events = gitHubEvents();
  EXPECT_EQ(countOf(events, data::DataEventType::commit()), 1u);
  // The run, three jobs and their six steps, each step twice.
  EXPECT_EQ(countOf(events, data::DataEventType::buildStage()), 1u + 3u + 2u * 6u);
}

// A page of 100 matrix jobs with 60 steps each (about 1.1 MB) and a merge commit with 300 patched
// files (about 1.25 MB) are over the bound of the service's replies, not over GitHub's.
TEST_F(GitHubApiFaultsTest, RealSizedPagesAndCommitsUploadWhole) {
  const std::string page = jobsPage(100, 60, 100);
  const std::string commit = commitWithFiles(300, 4000);
  ASSERT_GT(page.size(), 1'100'000u);
  ASSERT_GT(commit.size(), 1'200'000u);
  github.enqueue({.body = fixtureText("workflow_run.json")});
  github.enqueue({.body = page});
  github.enqueue({.body = commit});

  const Outcome outcome = call({"collect"});

  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  const std::vector<data::DataEvent> events = gitHubEvents();
  EXPECT_EQ(countOf(events, data::DataEventType::buildStage()), 1u + 100u * (1u + 2u * 60u));
  ASSERT_EQ(countOf(events, data::DataEventType::commit()), 1u);
  EXPECT_EQ(valueOf(events.back(), "commit.files.modified[299]"), "src/module/file_299.cpp");
}

// A "next" address that names a page already read ends the paging: each job is uploaded once,
// and the read short of the announced total is said on standard error.
TEST_F(GitHubApiFaultsTest, ALoopingLinkReadsEachPageOnce) {
  github.enqueue({.body = fixtureText("workflow_run.json")});
  github.enqueue({.body = replaced(fixtureText("workflow_jobs_page_1.json"), R"("total_count": 3)",
                                   R"("total_count": 9)"),
                  .headers = {{"Link", "<" + github.baseUrl() + "/jobs?page=2>; rel=\"next\""}}});
  github.enqueue({.body = fixtureText("workflow_jobs_page_2.json"),
                  .headers = {{"Link", "<" + github.baseUrl() + "/jobs?page=2>; rel=\"next\""}}});
  github.enqueue({.body = fixtureText("commit.json")});

  const Outcome outcome = call({"collect"});

  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "GitHub workflow jobs: 3 of the run's 9 jobs are read (2 pages)\n");
  EXPECT_EQ(github.requests().size(), 4u);
  EXPECT_EQ(countOf(gitHubEvents(), data::DataEventType::buildStage()), 1u + 3u + 2u * 6u);
}

struct DroppedCall {
  const char* name;
  // Whether the run and the first page of jobs are read, the first page naming a second one.
  bool secondPage;
  // The user information of GITHUB_API_URL ("" for none).
  std::string userInfo;
  // The path and query of the call whose every attempt is dropped.
  std::string target;
};

void PrintTo(const DroppedCall& c, std::ostream* os) { *os << c.name; }

class CollectWithADroppedCall : public GitHubApiFaultsTest,
                                public ::testing::WithParamInterface<DroppedCall> {};

// A connection dropped on every attempt of the run or of a page of jobs ends `collect`, with a
// message that names the request's path and query, as a failed status does, but not the user
// information of the API's address.
TEST_P(CollectWithADroppedCall, NamesTheRequest) {
  const DroppedCall& c = GetParam();
  const std::string jobs = "/repos/acme/shop/actions/runs/42/attempts/2/jobs?per_page=100";
  if (c.secondPage) {
    github.enqueue({.body = fixtureText("workflow_run.json")});
    github.enqueue(
        {.body = fixtureText("workflow_jobs_page_1.json"),
         .headers = {{"Link", "<" + github.baseUrl() + jobs + "&page=2>; rel=\"next\""}}});
  }
  github.setDefaultReply({.closeWithoutReply = true});
  if (!c.userInfo.empty()) {
    apiUrl = "http://" + c.userInfo + "@127.0.0.1:" + std::to_string(github.port());
  }

  const Outcome outcome = call({"collect"});

  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(
      outcome.err.rfind("HTTP GET " + github.baseUrl() + " failed: Server returned nothing", 0), 0u)
      << outcome.err;
  EXPECT_TRUE(outcome.err.ends_with(" (GET " + c.target + ")\n")) << outcome.err;
  EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
  EXPECT_EQ(outcome.err.find("pa55word"), std::string::npos) << outcome.err;
  EXPECT_TRUE(server.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Calls, CollectWithADroppedCall,
    ::testing::Values(
        DroppedCall{"TheRun", false, "", "/repos/acme/shop/actions/runs/42"},
        DroppedCall{"TheSecondPageOfJobs", true, "",
                    "/repos/acme/shop/actions/runs/42/attempts/2/jobs?per_page=100&page=2"},
        DroppedCall{"TheSecondPageUnderAnAddressWithUserInformation", true, "ci-user:pa55word",
                    "/repos/acme/shop/actions/runs/42/attempts/2/jobs?per_page=100&page=2"}),
    [](const ::testing::TestParamInfo<DroppedCall>& dropped) {
      return std::string(dropped.param.name);
    });

struct LoopSpelling {
  const char* name;
  // The host of GITHUB_API_URL.
  std::string host;
  // The second page's "next" address, naming a page already read; "{base}" stands for
  // GITHUB_API_URL, "{port}" for the GitHub server's port.
  std::string next;
  // The page that address names, 1 or 2.
  int names;
};

void PrintTo(const LoopSpelling& c, std::ostream* os) { *os << c.name; }

class CollectWithALinkBackToAPageRead : public GitHubApiFaultsTest,
                                        public ::testing::WithParamInterface<LoopSpelling> {};

// A "next" address that names a page already read under another spelling is read once more,
// but its jobs make no events again and the paging stops there; the line on standard error counts
// each job once.
TEST_P(CollectWithALinkBackToAPageRead, UploadsEachJobOnce) {
  const LoopSpelling& c = GetParam();
  const std::string port = std::to_string(github.port());
  apiUrl = "http://" + c.host + ":" + port;
  const auto expand = [&](std::string text) {
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"{base}", *apiUrl},
                                     std::pair<std::string, std::string>{"{port}", port}}) {
      for (auto at = text.find(key); at != std::string::npos; at = text.find(key)) {
        text.replace(at, key.size(), value);
      }
    }
    return text;
  };
  const std::string jobs = *apiUrl + "/repos/acme/shop/actions/runs/42/attempts/2/jobs";
  const std::string page2 = jobs + "?per_page=100&page=2";
  const ScriptedReply first{.body = replaced(fixtureText("workflow_jobs_page_1.json"),
                                             R"("total_count": 3)", R"("total_count": 4)"),
                            .headers = {{"Link", "<" + page2 + ">; rel=\"next\""}}};
  const ScriptedReply second{
      .body = fixtureText("workflow_jobs_page_2.json"),
      .headers = {{"Link", "<" + expand(c.next) + ">; rel=\"next\", <" + jobs +
                               "?per_page=100&page=1>; rel=\"prev\""}}};
  github.enqueue({.body = fixtureText("workflow_run.json")});
  github.enqueue(first);
  github.enqueue(second);
  github.enqueue(c.names == 1 ? first : second);
  github.enqueue({.body = fixtureText("commit.json")});

  const Outcome outcome = call({"collect"});

  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "GitHub workflow jobs: 3 of the run's 4 jobs are read (3 pages)\n");
  const std::vector<RecordedRequest> requests = github.requests();
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests.back().target, "/repos/acme/shop/commits/" + kSha);
  const std::vector<data::DataEvent> events = gitHubEvents();
  // The run, three jobs and their six steps, each step twice.
  EXPECT_EQ(countOf(events, data::DataEventType::buildStage()), 1u + 3u + 2u * 6u);
  EXPECT_EQ(countOf(events, data::DataEventType::commit()), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, CollectWithALinkBackToAPageRead,
    ::testing::Values(
        LoopSpelling{"TheFirstPageByNumber", "127.0.0.1",
                     "{base}/repos/acme/shop/actions/runs/42/attempts/2/jobs?per_page=100&page=1",
                     1},
        LoopSpelling{"AnUpperCaseScheme", "127.0.0.1",
                     "HTTP://127.0.0.1:{port}/repos/acme/shop/actions/runs/42/attempts/2/jobs?"
                     "per_page=100",
                     1},
        LoopSpelling{"AnUpperCaseHost", "localhost",
                     "http://LOCALHOST:{port}/repos/acme/shop/actions/runs/42/attempts/2/jobs?"
                     "per_page=100",
                     1},
        LoopSpelling{"TheQueryInAnotherOrder", "127.0.0.1",
                     "{base}/repos/acme/shop/actions/runs/42/attempts/2/jobs?page=2&per_page=100",
                     2},
        LoopSpelling{"APercentEncodedPath", "127.0.0.1",
                     "{base}/repos/acme/shop/actions/runs/42/attempts/2/%6Aobs?per_page=100&page=2",
                     2}),
    [](const ::testing::TestParamInfo<LoopSpelling>& spelling) {
      return std::string(spelling.param.name);
    });

// A connection closed without any reply on the commit call costs the commit event only.
TEST_F(GitHubApiFaultsTest, ADroppedCommitConnectionUploadsEverythingButTheCommit) {
  serveRunAndJobs();
  github.setDefaultReply({.closeWithoutReply = true});

  const Outcome outcome = call({"--verbose", "collect"});

  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.out.find(":  GitHub commit " + kSha +
                             " in repo acme/shop is left out: HTTP GET http://127.0.0.1:"),
            std::string::npos)
      << outcome.out;
  const std::vector<data::DataEvent> events = gitHubEvents();
  EXPECT_EQ(countOf(events, data::DataEventType::commit()), 0u);
  EXPECT_EQ(countOf(events, data::DataEventType::buildStage()), 1u + 3u + 2u * 6u);
}

// A member that no flow reads may be null: GitHub's schema allows a null head branch for a job.
TEST_F(GitHubApiFaultsTest, AJobWithANullHeadBranchIsNoError) {
  github.enqueue({.body = fixtureText("workflow_run.json")});
  github.enqueue({.body = replaced(fixtureText("workflow_jobs_page_2.json"),
                                   R"("head_branch": "main")", R"("head_branch": null)")});
  github.enqueue({.body = fixtureText("commit.json")});

  const Outcome outcome = call({"collect"});

  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::vector<data::DataEvent> events = gitHubEvents();
  EXPECT_EQ(countOf(events, data::DataEventType::buildStage()), 2u);
  EXPECT_EQ(countOf(events, data::DataEventType::commit()), 1u);
}

}  // namespace
}  // namespace ostrevane::cli::testing

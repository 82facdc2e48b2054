// The program against servers whose reply ends inside its header block, the connection closed
// after a status line or part of a header: a connection lost before the reply, whatever status
// the line named. The GitHub calls try it again and then fail naming the request; the upload
// fails as one whose connection ended before any reply.

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "cli/commands/collect_fixture.hpp"
#include "support/raw_reply_server.hpp"

namespace ostrevane::cli::testing {
namespace {

using ostrevane::testing::RawReplyServer;

const std::string kToken = "ghs_CutHead0123456789abcdefABCDEF01234567";
const std::string kRunSha = "6dcb09b5b57875f334f61aebed695e2e4193db5e";
const std::string kCutInAHeader = "HTTP/1.1 200 OK\r\nContent-Le";
const std::string kStatusLineOnly = "HTTP/1.1 200 OK\r\n";

std::string fixtureText(const std::string& name) {
  return ostrevane::testing::readFile(ostrevane::testing::fixture("github/" + name));
}

std::string whole(const std::string& fixture, const std::vector<NameValue>& headers = {}) {
  return RawReplyServer::wholeReply(200, fixtureText(fixture), headers);
}

// The message of a request whose connection ended before any reply.
std::string lostBeforeTheReply(const std::string& method, const std::string& base) {
  return "HTTP " + method + " " + base +
         " failed: Server returned nothing (no headers, no data) (Empty reply from server)";
}

std::size_t countOf(const std::vector<data::DataEvent>& events, const data::DataEventType& type) {
  return static_cast<std::size_t>(std::count_if(
      events.begin(), events.end(), [&](const data::DataEvent& e) { return e.type() == type; }));
}

class CutReplyTest : public CommandRunFixture {
 protected:
  // A GitHub Actions job with a token, in run 42 (attempt 2) of acme/shop, whose API is `github`.
  std::map<std::string, std::string> gitHubWithToken() {
    std::ofstream(work() / "ostrevane.json") << R"({"collect":{"githubAction":{"enabled":true}}})";
    std::map<std::string, std::string> all = gitHubRun();
    all["GITHUB_API_URL"] = github.baseUrl();
    all["GITHUB_REPOSITORY"] = "acme/shop";
    all["GITHUB_RUN_ID"] = "42";
    all["OSTREVANE_GITHUB_TOKEN"] = kToken;
    return all;
  }

  // The run's jobs on two pages, the fixture's three.
  void serveJobs() {
    github.enqueue(whole("workflow_jobs_page_1.json",
                         {{"Link", "<" + github.baseUrl() + "/jobs?page=2>; rel=\"next\""}}));
    github.enqueue(whole("workflow_jobs_page_2.json"));
  }

  RawReplyServer github;
};

TEST_F(CutReplyTest, AGitHubReplyCutOnceIsTriedAgain) {
  github.enqueue(kCutInAHeader);
  github.enqueue(whole("workflow_run.json"));
  serveJobs();
  github.enqueue(whole("commit.json"));

  const ProcessResult result = run({"--verbose", "collect"}, gitHubWithToken());

  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_NE(
      result.out.find(":  GitHub API: GET /repos/acme/shop/actions/runs/42 got no whole "
                      "reply (" +
                      lostBeforeTheReply("GET", github.baseUrl()) + "); attempt 2 of 3 in 1 s\n"),
      std::string::npos)
      << result.out;
  EXPECT_EQ(github.heads().size(), 5U);
  const std::vector<Upload> sent = uploads();
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_EQ(countOf(sent[0].events, data::DataEventType::commit()), 1U);
  // The run, three jobs and their six steps, each step twice.
  EXPECT_EQ(countOf(sent[0].events, data::DataEventType::buildStage()), 1U + 3U + 2U * 6U);
}

struct CutCall {
  const char* name;
  // Whether the run and its jobs are read whole before the commit call, which is then cut.
  bool commit;
  std::string target;
};

void PrintTo(const CutCall& c, std::ostream* os) { *os << c.name; }

class AGitHubReplyCutOnEveryAttempt : public CutReplyTest,
                                      public ::testing::WithParamInterface<CutCall> {};

// The run's call ends `collect`; the commit's costs the commit event only. Either says why with
// the request it sent.
TEST_P(AGitHubReplyCutOnEveryAttempt, FailsNamingTheRequest) {
  const CutCall& c = GetParam();
  if (c.commit) {
    github.enqueue(whole("workflow_run.json"));
    serveJobs();
  }
  github.setDefaultReply(kStatusLineOnly);

  const ProcessResult result = run({"--verbose", "collect"}, gitHubWithToken());

  const std::string why = lostBeforeTheReply("GET", github.baseUrl()) + " (GET " + c.target + ")";
  EXPECT_EQ(github.heads().size(), c.commit ? 3U + 3U : 3U);
  if (c.commit) {
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find(":  GitHub commit " + kRunSha +
                              " in repo acme/shop is left out: " + why + "\n"),
              std::string::npos)
        << result.out;
    const std::vector<Upload> sent = uploads();
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(countOf(sent[0].events, data::DataEventType::commit()), 0U);
    EXPECT_EQ(countOf(sent[0].events, data::DataEventType::buildStage()), 1U + 3U + 2U * 6U);
  } else {
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, why + "\n");
    EXPECT_TRUE(server.requests().empty());
  }
  EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Calls, AGitHubReplyCutOnEveryAttempt,
    ::testing::Values(CutCall{"TheRun", false, "/repos/acme/shop/actions/runs/42"},
                      CutCall{"TheCommit", true, "/repos/acme/shop/commits/" + kRunSha}),
    [](const ::testing::TestParamInfo<CutCall>& c) { return std::string(c.param.name); });

// A cut upload reply is not taken for the service's 200: no "done", and the call fails as one
// whose connection ended before any reply, with the same output and status, the request sent
// once.
TEST_F(CutReplyTest, AnUploadReplyCutInsideItsHeadFailsAsALostConnection) {
  RawReplyServer service;
  const auto upload = [&](const std::string& reply) {
    service.enqueue(reply);
    clearTemporaries();
    const std::size_t before = service.heads().size();
    ProcessResult result = run({"collect"}, gitHubRun(), service.baseUrl());
    EXPECT_EQ(service.heads().size(), before + 1);
    EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
    return result;
  };
  const ProcessResult dropped = upload("");
  EXPECT_EQ(dropped.exitStatus, 1);
  EXPECT_EQ(dropped.err, lostBeforeTheReply("POST", service.baseUrl()) + "\n");
  EXPECT_TRUE(dropped.out.ends_with("Collecting events to " + service.baseUrl() + " ... \n"))
      << dropped.out;

  for (const std::string& cut : {kStatusLineOnly, kCutInAHeader}) {
    SCOPED_TRACE(cut);
    const ProcessResult result = upload(cut);
    EXPECT_EQ(result.exitStatus, dropped.exitStatus);
    EXPECT_EQ(result.out, dropped.out);
    EXPECT_EQ(result.err, dropped.err);
  }
}

}  // namespace
}  // namespace ostrevane::cli::testing

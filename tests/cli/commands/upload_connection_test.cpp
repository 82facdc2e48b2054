// Uploads against a service that keeps connections open and then drops one after reading a
// request: curl sends a request again by itself when a connection it reused ends without a
// reply, so an upload sent on a connection that an earlier request left open could reach the
// service twice. Each upload reaches it once, and one that is dropped fails.

#include <fstream>
#include <set>

#include "cli/commands/collect_fixture.hpp"

namespace ostrevane::cli::testing {
namespace {

const std::string kToken = "ghs_Conn0123456789abcdefABCDEF0123456789";

std::string fixtureText(const std::string& name) {
  return ostrevane::testing::readFile(ostrevane::testing::fixture("github/" + name));
}

class UploadConnectionTest : public CommandRunFixture {
 protected:
  // A GitHub Actions job with a token whose API is the upload service's own host, the run
  // (42 of acme/shop) answered first.
  std::map<std::string, std::string> gitHubOnTheServiceHost() {
    std::ofstream(work() / "ostrevane.json") << R"({"collect":{"githubAction":{"enabled":true}}})";
    server.enqueue({.body = fixtureText("workflow_run.json")});
    std::map<std::string, std::string> all = gitHubRun();
    all["GITHUB_API_URL"] = server.baseUrl();
    all["GITHUB_REPOSITORY"] = "acme/shop";
    all["GITHUB_RUN_ID"] = "42";
    all["OSTREVANE_GITHUB_TOKEN"] = kToken;
    return all;
  }

  std::vector<RecordedRequest> posts() const {
    std::vector<RecordedRequest> all;
    for (const RecordedRequest& request : server.requests()) {
      if (request.method == "POST") {
        all.push_back(request);
      }
    }
    return all;
  }

  // The start of the message of an upload whose connection ended without a reply.
  std::string lostUpload() const { return "HTTP POST " + server.baseUrl() + " failed: "; }
};

// Whichever of trace's two uploads is dropped, on a connection the request before it would
// have left open: the first upload's, or that of the GitHub call ahead of both.
TEST_F(UploadConnectionTest, TraceSendsEachStageOnceWhenTheServiceDropsOne) {
  struct Case {
    std::string name;
    bool gitHub;
    // Which of the two uploads the service drops.
    std::size_t dropped;
  };
  for (const Case& c : std::vector<Case>{{"completed stage after the running one", false, 1},
                                         {"running stage after the GitHub call", true, 0}}) {
    SCOPED_TRACE(c.name);
    const std::size_t before = server.requests().size();
    std::map<std::string, std::string> variables =
        c.gitHub ? gitHubOnTheServiceHost() : gitHubRun();
    if (c.dropped == 1) {
      server.enqueue({});
    }
    server.enqueue({.closeWithoutReply = true});

    ProcessResult result = run({"trace", "--name", "t", "--", "true"}, variables);

    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err.rfind(lostUpload(), 0), 0U) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    const std::vector<Upload> all = uploads();
    const std::vector<Upload> sent(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    ASSERT_EQ(sent.size(), c.gitHub ? 3U : 2U);
    std::set<std::string> ids;
    std::vector<data::DataEventStatus> statuses;
    for (const Upload& upload : sent) {
      if (upload.request.method == "POST") {
        ASSERT_EQ(upload.events.size(), 1U);
        ids.insert(upload.events[0].id().toString());
        statuses.push_back(upload.events[0].status());
      }
    }
    EXPECT_EQ(ids.size(), 2U);
    EXPECT_EQ(statuses, (std::vector<data::DataEventStatus>{data::DataEventStatus::running,
                                                            data::DataEventStatus::successful}));
  }
}

TEST_F(UploadConnectionTest, CollectSendsItsUploadOnceWhenGitHubSharesTheServiceHost) {
  std::map<std::string, std::string> variables = gitHubOnTheServiceHost();
  server.enqueue({.body = fixtureText("workflow_jobs_page_1.json")});
  server.enqueue({.body = fixtureText("commit.json")});
  server.enqueue({.closeWithoutReply = true});

  ProcessResult result = run({"collect"}, variables);

  // Failed as any upload whose connection ends without a reply.
  EXPECT_EQ(result.exitStatus, 1) << result.err;
  EXPECT_NE(result.err.find(lostUpload()), std::string::npos) << result.err;
  const std::vector<RecordedRequest> requests = server.requests();
  ASSERT_EQ(requests.size(), 4U);
  EXPECT_EQ(requests[2].method, "GET");
  EXPECT_EQ(requests[3].method, "POST");
  // The GitHub calls kept their connection.
  EXPECT_EQ(requests[1].remotePort, requests[0].remotePort);
  EXPECT_EQ(requests[2].remotePort, requests[0].remotePort);
  EXPECT_EQ(posts().size(), 1U);
}

}  // namespace
}  // namespace ostrevane::cli::testing

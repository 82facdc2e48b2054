// `collect` in a GitHub Actions job with an API token uploads the workflow run, its jobs (read
// page after page) and their steps as build stages, and the head commit with its files.

#include <fstream>
#include <string>
#include <vector>

#include "cli/commands/collect_fixture.hpp"

namespace ostrevane::cli::testing {
namespace {

std::string fixtureText(const std::string& name) {
  return ostrevane::testing::readFile(ostrevane::testing::fixture("github/" + name));
}

// The attribute's value, or "-" when the event has none.
std::string valueOf(const data::DataEvent& event, const std::string& key) {
  const std::string* value = event.attributes().find(key);
  return value ? *value : "-";
}

// One line per event: what the tests compare of it.
std::string line(const data::DataEvent& event) {
  std::string text = event.type().value() + " " + std::string(data::nameOf(event.status())) + " " +
                     std::to_string(event.timestamp());
  const std::vector<std::string> keys =
      event.type() == data::DataEventType::buildStage()
          ? std::vector<std::string>{"buildStage.name",      "buildStage.category",
                                     "buildStage.startedAt", "buildStage.completedAt",
                                     "event.duration",       "event.relatedTo",
                                     "buildStage.url"}
          : std::vector<std::string>{"commit.sha", "commit.ref", "commit.refUrl",
                                     "event.relatedTo"};
  for (const std::string& key : keys) {
    text += " | " + valueOf(event, key);
  }
  return text;
}

const std::vector<std::string> kRunAndJobs{
    "build-stage successful 1714979564000 | Build & test | build | 1714972090123 | "
    "1714979564000 | 7473877 | - | https://github.com/acme/shop/actions/runs/42",
    // Page 1, job "build": three finished steps.
    "build-stage successful 1714979440000 | build | phase | 1714979292000 | 1714979440000 | "
    "148000 | Build & test | https://github.com/acme/shop/actions/runs/42/job/399444496",
    "build-stage running 1714979292001 | Set up job | step | 1714979292001 | - | 0 | "
    "Build & test: build | https://github.com/acme/shop/actions/runs/42/job/399444496#step:1:1",
    "build-stage successful 1714979294002 | Set up job | step | 1714979292001 | 1714979294002 | "
    "2001 | Build & test: build | "
    "https://github.com/acme/shop/actions/runs/42/job/399444496#step:1:1",
    "build-stage running 1714979294002 | Run actions/checkout@v4 | step | 1714979294002 | - | 0 | "
    "Build & test: build | https://github.com/acme/shop/actions/runs/42/job/399444496#step:2:1",
    "build-stage successful 1714979300003 | Run actions/checkout@v4 | step | 1714979294002 | "
    "1714979300003 | 6001 | Build & test: build | "
    "https://github.com/acme/shop/actions/runs/42/job/399444496#step:2:1",
    "build-stage running 1714979300003 | Build | step | 1714979300003 | - | 0 | "
    "Build & test: build | https://github.com/acme/shop/actions/runs/42/job/399444496#step:3:1",
    "build-stage successful 1714979439004 | Build | step | 1714979300003 | 1714979439004 | "
    "139001 | Build & test: build | "
    "https://github.com/acme/shop/actions/runs/42/job/399444496#step:3:1",
    // Page 1, a job still running: it ends with its latest step, the unfinished steps 1 ms
    // after they start, the step without times at the job's start.
    "build-stage unknown 1714979444003 | test (linux, 12) | phase | 1714979442000 | "
    "1714979444003 | 2003 | Build & test | "
    "https://github.com/acme/shop/actions/runs/42/job/399444497",
    "build-stage running 1714979442001 | Set up job | step | 1714979442001 | - | 0 | "
    "Build & test: test (linux, 12) | "
    "https://github.com/acme/shop/actions/runs/42/job/399444497#step:1:1",
    "build-stage successful 1714979444002 | Set up job | step | 1714979442001 | 1714979444002 | "
    "2001 | Build & test: test (linux, 12) | "
    "https://github.com/acme/shop/actions/runs/42/job/399444497#step:1:1",
    "build-stage running 1714979444002 | Run tests | step | 1714979444002 | - | 0 | "
    "Build & test: test (linux, 12) | "
    "https://github.com/acme/shop/actions/runs/42/job/399444497#step:2:1",
    "build-stage unknown 1714979444003 | Run tests | step | 1714979444002 | 1714979444003 | 1 | "
    "Build & test: test (linux, 12) | "
    "https://github.com/acme/shop/actions/runs/42/job/399444497#step:2:1",
    "build-stage running 1714979442003 | Upload results | step | 1714979442003 | - | 0 | "
    "Build & test: test (linux, 12) | "
    "https://github.com/acme/shop/actions/runs/42/job/399444497#step:3:1",
    "build-stage unknown 1714979442004 | Upload results | step | 1714979442003 | 1714979442004 | "
    "1 | Build & test: test (linux, 12) | "
    "https://github.com/acme/shop/actions/runs/42/job/399444497#step:3:1",
    // Page 2: a skipped job without steps.
    "build-stage cancelled 1714979441000 | deploy | phase | 1714979441000 | 1714979441000 | 0 | "
    "Build & test | https://github.com/acme/shop/actions/runs/42/job/399444498",
};

class CollectGitHubEventsTest : public CommandRunFixture {
 protected:
  CollectGitHubEventsTest() {
    std::ofstream(work() / "ostrevane.json") << R"({"collect":{"githubAction":{"enabled":true}}})";
  }

  std::map<std::string, std::string> variables() const {
    std::map<std::string, std::string> all = gitHubRun();
    all["GITHUB_API_URL"] = github.baseUrl();
    all["GITHUB_REPOSITORY"] = "acme/shop";
    all["GITHUB_RUN_ID"] = "42";
    // The commit event's ref is the job's own, not the run's head branch.
    all["GITHUB_REF"] = "refs/tags/v1.2";
    all["OSTREVANE_GITHUB_TOKEN"] = "ghs_0123456789abcdefABCDEF0123456789abcd";
    return all;
  }

  // The run, its jobs on two pages, then the commit answered with `commit`.
  void serve(const std::string& commit) {
    github.enqueue({.body = fixtureText("workflow_run.json")});
    github.enqueue({.body = fixtureText("workflow_jobs_page_1.json"),
                    .headers = {{"Link", "<" + github.baseUrl() +
                                             "/repositories/1/actions/runs/42/attempts/2/"
                                             "jobs?per_page=100&page=2>; rel=\"next\""}}});
    github.enqueue({.body = fixtureText("workflow_jobs_page_2.json")});
    github.enqueue({.body = commit});
    server.enqueue({.body = R"({"build":"https://app.example/builds/42"})"});
  }

  // The events that the GitHub integration made, as the upload carried them.
  std::vector<data::DataEvent> gitHubEvents() {
    std::vector<Upload> sent = uploads();
    EXPECT_EQ(sent.size(), 1u);
    std::vector<data::DataEvent> events;
    if (sent.empty()) {
      return events;
    }
    for (const data::DataEvent& event : sent[0].events) {
      if (valueOf(event, "collector.id") == "githubAction") {
        EXPECT_FALSE(event.attributes().contains("collector.source"));
        EXPECT_EQ(valueOf(event, "source.type"), "GitHubAction");
        events.push_back(event);
      }
    }
    return events;
  }

  static std::vector<std::string> lines(const std::vector<data::DataEvent>& events) {
    std::vector<std::string> all;
    for (const data::DataEvent& event : events) {
      all.push_back(line(event));
    }
    return all;
  }

  LoopbackServer github;
};

TEST_F(CollectGitHubEventsTest, UploadsTheRunItsJobsAndStepsAndTheCommit) {
  serve(fixtureText("commit.json"));

  ProcessResult result = run({"collect"}, variables());

  ASSERT_EQ(result.exitStatus, 0) << result.err;
  ASSERT_EQ(github.requests().size(), 4u);
  EXPECT_EQ(github.requests()[2].target,
            "/repositories/1/actions/runs/42/attempts/2/jobs?per_page=100&page=2");
  EXPECT_EQ(github.requests()[3].target,
            "/repos/acme/shop/commits/6dcb09b5b57875f334f61aebed695e2e4193db5e");

  const std::vector<data::DataEvent> events = gitHubEvents();
  std::vector<std::string> expected = kRunAndJobs;
  expected.push_back(
      "commit successful 1714979278000 | 6dcb09b5b57875f334f61aebed695e2e4193db5e | "
      "refs/tags/v1.2 | https://github.com/acme/shop/tree/refs/tags/v1.2 | "
      "Build & test: unit-tests");
  EXPECT_EQ(lines(events), expected);

  ASSERT_EQ(events.size(), expected.size());
  const data::DataEvent& commit = events.back();
  const std::vector<std::pair<std::string, std::string>> commitAttributes{
      {"commit.message", "Speed up the report parser\n\nRead attributes once."},
      {"commit.files.added", "src/parser.cpp"},
      {"commit.files.removed", "src/legacy.cpp"},
      {"commit.files.modified[0]", "src/report.cpp"},
      {"commit.files.modified[1]", "src/attributes.cpp"},
      {"commit.files.modified[2]", "src/copy.cpp"},
      {"commit.commiter.name", "GitHub"},
      {"commit.commiter.email", "noreply@github.com"},
      {"commit.author.name", "Mona Lisa"},
      {"commit.author.email", "mona@example.com"},
      {"commit.pusher.name", "web-flow"},
      {"commit.pusher.username", "web-flow"},
      {"commit.pusher.url", "https://github.com/web-flow"},
      {"commit.pusher.avatarUrl", "https://avatars.githubusercontent.com/u/19864447?v=4"},
      {"commit.url",
       "https://github.com/acme/shop/commit/6dcb09b5b57875f334f61aebed695e2e4193db5e"},
  };
  for (const auto& [key, value] : commitAttributes) {
    EXPECT_EQ(valueOf(commit, key), value) << key;
  }
  EXPECT_EQ(valueOf(commit, "commit.files.modified[3]"), "-");
  EXPECT_EQ(valueOf(commit, "commit.pusher.email"), "-");
}

TEST_F(CollectGitHubEventsTest, ACommitWithoutAuthorAccountLeavesOutOnlyTheCommitEvent) {
  std::string commit = fixtureText("commit.json");
  // GitHub sends a null account when the author's e-mail belongs to no account.
  commit = commit.substr(0, commit.rfind('}')) + R"(,"author":null})";
  serve(commit);

  ProcessResult result = run({"collect"}, variables());

  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(github.requests().size(), 4u);
  EXPECT_EQ(lines(gitHubEvents()), kRunAndJobs);
}

}  // namespace
}  // namespace ostrevane::cli::testing

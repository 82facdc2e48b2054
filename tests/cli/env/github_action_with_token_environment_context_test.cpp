#include "cli/env/github/github_action_with_token_environment_context.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "adapter/http_client.hpp"
#include "adapter/production_randoms.hpp"
#include "cli/env/environment_context_for.hpp"
#include "data/builders/build_stage.hpp"
#include "data/data_event_id.hpp"
#include "port/ostrevane_randoms.hpp"
#include "support/ci_environment.hpp"
#include "support/loopback_server.hpp"
#include "support/run_context_builder.hpp"
#include "support/temp_dir.hpp"

namespace ostrevane::cli::env::github {
namespace {

namespace gh = ostrevane::cli::github;
using cli::testing::errorOf;
using cli::testing::VariableChanges;
using ostrevane::testing::LoopbackServer;
using ostrevane::testing::RecordedRequest;

const std::string kToken = "ghp_R2d2C3poLukeLeia0123456789abcdefABCD";

std::string fixtureText(const std::string& name) {
  return ostrevane::testing::readFile(ostrevane::testing::fixture("github/" + name));
}

config::OstrevaneConfig configWith(std::optional<config::GitHubActionCollectorConfig> section) {
  config::OstrevaneConfig config;
  config.collect.githubAction = std::move(section);
  return config;
}

const config::GitHubActionCollectorConfig kEnabled{true, std::nullopt};

// A build-stage event named `name`, completed at `completedAt` when given.
data::DataEvent stage(port::OstrevaneRandoms& randoms, const std::string& name,
                      std::optional<std::int64_t> completedAt = std::nullopt) {
  return data::builders::BuildStage(port::random(data::DataEventId::factory(), randoms), 1,
                                    data::DataEventStatus::successful, name,
                                    data::attributes::BuildStageCategory::build, 0, completedAt);
}

std::string nameOf(const data::DataEvent& event) {
  const std::string* name = event.attributes().find("buildStage.name");
  return name ? *name : "<no name>";
}

// Makers that name each event after what it was made from and the arguments it was given.
GitHubEventMakers recordingMakers(std::optional<std::int64_t> runCompletedAt) {
  GitHubEventMakers makers;
  makers.run = [runCompletedAt](const gh::GitHubWorkflowRun& run, io::Clock&,
                                port::OstrevaneRandoms& randoms) {
    std::vector<data::DataEvent> events{stage(randoms, "run " + run.name, runCompletedAt)};
    if (runCompletedAt) {
      events.push_back(stage(randoms, "run again", *runCompletedAt - 5));
    }
    return events;
  };
  makers.job = [](const gh::GitHubWorkflowJob& job, const gh::GitHubWorkflowRun& run,
                  port::OstrevaneRandoms& randoms, std::int64_t fallback) {
    return std::vector{stage(randoms, "job " + job.name + " of " + std::to_string(run.id) +
                                          " fallback " + std::to_string(fallback))};
  };
  makers.commit = [](const gh::GitHubCommit& commit, const std::string& repoPath,
                     const port::CommitRef& ref, std::int64_t fallback,
                     port::OstrevaneRandoms& randoms) {
    return std::vector{stage(randoms, "commit " + commit.sha.value() + " " + repoPath + " " +
                                          ref.value() + " fallback " + std::to_string(fallback))};
  };
  return makers;
}

class TokenContextTest : public ::testing::Test {
 protected:
  // The GitHub Actions variables of run 42 of acme/shop, the API on the loopback server, and
  // `changes` applied.
  std::unique_ptr<GitHubActionWithTokenEnvironmentContext> context(
      const VariableChanges& changes = {},
      std::optional<config::GitHubActionCollectorConfig> section = kEnabled,
      GitHubEventMakers makers = recordingMakers(1'000)) {
    VariableChanges all{{"GITHUB_REPOSITORY", "acme/shop"},
                        {"GITHUB_RUN_ID", "42"},
                        {"GITHUB_API_URL", api.baseUrl()},
                        {"OSTREVANE_GITHUB_TOKEN", kToken}};
    all.insert(all.end(), changes.begin(), changes.end());
    m_env = std::make_unique<Environment>(
        cli::testing::environmentWith(cli::testing::gitHubVariables(), all));
    return std::make_unique<GitHubActionWithTokenEnvironmentContext>(
        *m_env, clock, randoms, http,
        std::make_shared<const config::OstrevaneConfig>(configWith(std::move(section))),
        std::move(makers), [this](std::string_view line) { verbose.emplace_back(line); });
  }

  // Serves the run, two pages of jobs and the commit, in the order the context asks.
  void serveEverything(std::string commitBody = fixtureText("commit.json"),
                       int commitStatus = 200) {
    api.enqueue({.body = fixtureText("workflow_run.json")});
    api.enqueue({.body = fixtureText("workflow_jobs_page_1.json"),
                 .headers = {{"Link", "<" + api.baseUrl() +
                                          "/repositories/1/jobs?page=2>; "
                                          "rel=\"next\""}}});
    api.enqueue({.body = fixtureText("workflow_jobs_page_2.json")});
    api.enqueue({.status = commitStatus, .body = std::move(commitBody)});
  }

  std::vector<std::string> targets() const {
    std::vector<std::string> all;
    for (const RecordedRequest& request : api.requests()) {
      all.push_back(request.target);
    }
    return all;
  }

  LoopbackServer api;
  cli::testing::FixedClock clock{1'700'000'000'123'456};
  adapter::ProductionRandoms randoms;
  adapter::HttpClient http;
  std::vector<std::string> verbose;

 private:
  std::unique_ptr<Environment> m_env;
};

struct MatchCase {
  const char* name;
  VariableChanges changes;
  std::optional<config::GitHubActionCollectorConfig> section;
  // "true", "false" or the message of the error.
  std::string expected;
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class TokenContextMatching : public TokenContextTest,
                             public ::testing::WithParamInterface<MatchCase> {};

std::string matchOutcome(GitHubActionWithTokenEnvironmentContext& context) {
  try {
    return context.matchesEnvironment() ? "true" : "false";
  } catch (const std::exception& error) {
    return error.what();
  }
}

TEST_P(TokenContextMatching, NeedsCiWorkflowAnEnabledSectionAndAToken) {
  auto tested = context(GetParam().changes, GetParam().section);
  EXPECT_EQ(matchOutcome(*tested), GetParam().expected);
  EXPECT_TRUE(api.requests().empty()) << "matching reads nothing from GitHub";
}

const std::string kBlankToken =
    "ostrevane.cli.github.GitHubToken: ostrevane.port.ValidationException invalid value; "
    "expected non-blank value";
const config::GitHubActionCollectorConfig kBlankConfigured{true, " "};

INSTANTIATE_TEST_SUITE_P(
    Cases, TokenContextMatching,
    ::testing::Values(
        MatchCase{"EnvironmentToken", {}, kEnabled, "true"},
        MatchCase{"ConfiguredToken",
                  {{"OSTREVANE_GITHUB_TOKEN", std::nullopt}},
                  config::GitHubActionCollectorConfig{true, "cfg"},
                  "true"},
        MatchCase{"NoToken", {{"OSTREVANE_GITHUB_TOKEN", std::nullopt}}, kEnabled, "false"},
        MatchCase{"EmptyEnvironmentTokenCountsAsAbsent",
                  {{"OSTREVANE_GITHUB_TOKEN", ""}},
                  kEnabled,
                  "false"},
        MatchCase{"BlankEnvironmentTokenCountsAsAbsent",
                  {{"OSTREVANE_GITHUB_TOKEN", " \t "}},
                  kEnabled,
                  "false"},
        MatchCase{"BlankConfiguredTokenWinsAndFails", {}, kBlankConfigured, kBlankToken},
        MatchCase{"EmptyConfiguredTokenFails",
                  {},
                  config::GitHubActionCollectorConfig{true, ""},
                  kBlankToken},
        MatchCase{"NoSection", {}, std::nullopt, "false"},
        MatchCase{"DisabledSectionLooksForNoToken",
                  {},
                  config::GitHubActionCollectorConfig{false, " "},
                  "false"},
        MatchCase{"NoCiLooksForNoToken", {{"CI", std::nullopt}}, kBlankConfigured, "false"},
        MatchCase{"NoWorkflowLooksForNoToken",
                  {{"GITHUB_WORKFLOW", std::nullopt}},
                  kBlankConfigured,
                  "false"}),
    [](const ::testing::TestParamInfo<MatchCase>& caseInfo) { return caseInfo.param.name; });

TEST_F(TokenContextTest, TheConfiguredTokenWinsOverTheEnvironments) {
  api.enqueue({.body = fixtureText("workflow_run.json")});
  auto tested = context({}, config::GitHubActionCollectorConfig{true, "configured-token"});
  tested->workflow();
  EXPECT_EQ(api.requests().at(0).header("Authorization"), "token configured-token");
}

TEST_F(TokenContextTest, IsTriedFirstAmongTheCiForms) {
  Environment env(cli::testing::environmentWith(cli::testing::gitHubVariables(),
                                                {{"OSTREVANE_GITHUB_TOKEN", kToken}}));
  const auto describe = [&](std::optional<config::GitHubActionCollectorConfig> section) {
    return environmentContextFor(
               {env, clock, randoms, http,
                std::make_shared<const config::OstrevaneConfig>(configWith(std::move(section)))})
        ->describe();
  };
  EXPECT_EQ(describe(kEnabled), "GitHub Action (with GitHub Api token)");
  EXPECT_EQ(describe(std::nullopt), "GitHub Action");
}

TEST_F(TokenContextTest, TakesTheIdentityFromTheRunReadOnce) {
  api.enqueue({.body = fixtureText("workflow_run.json")});
  auto tested = context();

  EXPECT_EQ(tested->describe(), "GitHub Action (with GitHub Api token)");
  EXPECT_EQ(tested->collectionType(), CollectionType::githubAction);
  EXPECT_EQ(tested->orgId()->value(), "acme");
  EXPECT_EQ(tested->projectId()->value(), "shop");
  EXPECT_EQ(tested->moduleId()->value(), "Build & test");
  EXPECT_EQ(tested->buildId()->value(), "42_2");
  EXPECT_EQ(tested->ref()->value(), "refs/heads/main");
  EXPECT_EQ(tested->sha()->value(), "6dcb09b5b57875f334f61aebed695e2e4193db5e");
  EXPECT_EQ(tested->submitter().value(), "user:hubot");
  // From the variables, as in the plain form.
  EXPECT_EQ(tested->jobName(), std::optional<std::string>("unit-tests"));
  EXPECT_EQ(*tested->gitAttributes()->toAttributeMap().find("git.baseApiUrl"), api.baseUrl());
  EXPECT_EQ(*tested->sourceAttributes()->toAttributeMap().find("source.url"),
            "https://github.com/acme/shop/actions/runs/42");

  EXPECT_EQ(targets(), std::vector<std::string>{"/repos/acme/shop/actions/runs/42"});
  EXPECT_EQ(api.requests().at(0).header("Authorization"), "token " + kToken);
}

TEST_F(TokenContextTest, AskedForAClientWithoutATokenFails) {
  auto tested = context({{"OSTREVANE_GITHUB_TOKEN", std::nullopt}});
  EXPECT_EQ(errorOf([&] { tested->githubClient(); }),
            "Missing GitHub token. Please configure in ostrevane config or with "
            "OSTREVANE_GITHUB_TOKEN environment variable.");
  EXPECT_EQ(errorOf([&] { tested->orgId(); }),
            "Missing GitHub token. Please configure in ostrevane config or with "
            "OSTREVANE_GITHUB_TOKEN environment variable.");
}

TEST_F(TokenContextTest, AFailedRunOrJobsReadEndsTheRunWithItsMessage) {
  const std::string notFound = R"({"message":"Not Found","status":"404"})";
  api.enqueue({.status = 404, .body = notFound});
  auto tested = context();
  EXPECT_EQ(errorOf([&] { tested->submitter(); }),
            "Could not get GitHub workflow run 42 in repo acme/shop: Failure(reason=RemoteFailure("
            "method=GET, uri=/repos/acme/shop/actions/runs/42, status=404 , message=" +
                notFound + "))");

  // GitHub indents its replies: the line breaks of a body are escaped in the message.
  api.enqueue({.body = fixtureText("workflow_run.json")});
  api.enqueue({.status = 422, .body = "{\n  \"message\": \"Validation Failed\"\n}\n"});
  auto again = context();
  EXPECT_EQ(
      errorOf([&] { again->events(); }),
      "Could not get GitHub workflow jobs for 42:2 in repo acme/shop: Failure(reason="
      "RemoteFailure(method=GET, uri=/repos/acme/shop/actions/runs/42/attempts/2/jobs?per_page="
      "100, status=422 , message={%0A  \"message\": \"Validation Failed\"%0A}%0A))");

  api.enqueue({.body = fixtureText("workflow_run.json")});
  api.enqueue({.body = ""});
  auto empty = context();
  EXPECT_EQ(errorOf([&] { empty->events(); }),
            "The following properties were null: jobs (at path $)");
}

TEST_F(TokenContextTest, EventsAreTheRunsThenTheJobsThenTheCommitsWithTheCollector) {
  serveEverything();
  auto tested = context({{"GITHUB_REF", "refs/pull/7/merge"}});

  const std::vector<data::DataEvent> events = tested->events();

  std::vector<std::string> names;
  for (const auto& event : events) {
    names.push_back(nameOf(event));
    EXPECT_EQ(*event.attributes().find("collector.id"), "githubAction");
    EXPECT_FALSE(event.attributes().contains("collector.source"));
  }
  // The fallback is the largest completion time among the run's events; the commit's ref is
  // the job's own, not the run's head branch.
  EXPECT_EQ(names, (std::vector<std::string>{
                       "run Build & test", "run again", "job build of 42 fallback 1000",
                       "job test (linux, 12) of 42 fallback 1000", "job deploy of 42 fallback 1000",
                       "commit 6dcb09b5b57875f334f61aebed695e2e4193db5e acme/shop "
                       "refs/pull/7/merge fallback 1000"}));
  EXPECT_EQ(targets(), (std::vector<std::string>{
                           "/repos/acme/shop/actions/runs/42",
                           "/repos/acme/shop/actions/runs/42/attempts/2/jobs?per_page=100",
                           "/repositories/1/jobs?page=2",
                           "/repos/acme/shop/commits/6dcb09b5b57875f334f61aebed695e2e4193db5e"}));
  EXPECT_TRUE(verbose.empty());
}

TEST_F(TokenContextTest, WithoutARunCompletionTheFallbackIsTheClocks) {
  serveEverything();
  auto tested = context({}, kEnabled, recordingMakers(std::nullopt));
  const auto events = tested->events();
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(nameOf(events[1]), "job build of 42 fallback 1700000000123");
}

struct CommitCase {
  const char* name;
  int status;
  std::string body;
  std::string why;
};

void PrintTo(const CommitCase& c, std::ostream* os) { *os << c.name; }

class CommitLeftOut : public TokenContextTest, public ::testing::WithParamInterface<CommitCase> {};

// `object` with `members` added before its closing brace (a later key wins over an earlier one).
std::string with(std::string object, const std::string& members) {
  return object.insert(object.rfind('}'), "," + members);
}

TEST_P(CommitLeftOut, CostsTheCommitEventOnly) {
  serveEverything(GetParam().body, GetParam().status);
  // Without a commit the job's ref is not needed.
  auto tested = context({{"GITHUB_REF", std::nullopt}});

  const auto events = tested->events();

  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(nameOf(events.back()), "job deploy of 42 fallback 1000");
  EXPECT_EQ(verbose, std::vector<std::string>{
                         "GitHub commit 6dcb09b5b57875f334f61aebed695e2e4193db5e in repo "
                         "acme/shop is left out: " +
                         GetParam().why});
  for (const auto& line : verbose) {
    EXPECT_EQ(line.find(kToken), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, CommitLeftOut,
    ::testing::Values(
        CommitCase{"AuthorAccountNull", 200, with(fixtureText("commit.json"), R"("author":null)"),
                   "The following properties were null: author (at path $)"},
        CommitCase{"CommitterAccountNull", 200,
                   with(fixtureText("commit.json"), R"("committer":null)"),
                   "The following properties were null: committer (at path $)"},
        CommitCase{"BadFileStatus", 200,
                   with(fixtureText("commit.json"), R"("files":[{"filename":"a","status":"x"}])"),
                   "Expected one of [added, modified, removed, renamed, copied, changed, "
                   "unchanged] but was x at path $.files[0].status"},
        CommitCase{"EmptySha", 200, with(fixtureText("commit.json"), R"("sha":"")"),
                   R"(ostrevane.port.CommitSHA: ostrevane.core.InvalidArgument Validation )"
                   R"(failed for: MinLength(""))"},
        CommitCase{"Null", 200, "null", "the reply is null"},
        CommitCase{"NotFound", 404, R"({"message":"No commit found for SHA: 6dcb09b"})",
                   "Failure(reason=RemoteFailure(method=GET, uri=/repos/acme/shop/commits/"
                   "6dcb09b5b57875f334f61aebed695e2e4193db5e, status=404 , message="
                   R"({"message":"No commit found for SHA: 6dcb09b"})))"}),
    [](const ::testing::TestParamInfo<CommitCase>& caseInfo) { return caseInfo.param.name; });

}  // namespace
}  // namespace ostrevane::cli::env::github

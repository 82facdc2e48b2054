#include "cli/env/github/github_action_environment_context.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "cli/env/environment_variable.hpp"
#include "support/ci_environment.hpp"

namespace ostrevane::cli::env::github {
namespace {

Environment::Entries fullRun() { return cli::testing::gitHubVariables(); }

// The full set with `changes` applied: a value replaces, nullopt removes the variable.
Environment runWith(const cli::testing::VariableChanges& changes) {
  return cli::testing::environmentWith(fullRun(), changes);
}

using cli::testing::errorOf;

TEST(GitHubActionEnvironmentContextTest, FullRunGivesEveryFact) {
  Environment env(fullRun());
  GitHubActionEnvironmentContext context(env);
  EXPECT_TRUE(context.matchesEnvironment());
  EXPECT_EQ(context.describe(), "GitHub Action");
  EXPECT_EQ(context.collectionType(), CollectionType::none);
  EXPECT_TRUE(context.events().empty());
  EXPECT_EQ(context.orgId()->value(), "acme");
  EXPECT_EQ(context.projectId()->value(), "widgets");
  EXPECT_EQ(context.moduleId()->value(), "build");
  EXPECT_EQ(context.buildId()->value(), "4711_2");
  EXPECT_EQ(context.ref()->value(), "refs/heads/main");
  EXPECT_EQ(context.sha()->value(), "0123456789abcdef0123456789abcdef01234567");
  EXPECT_EQ(context.jobName(), std::optional<std::string>("unit-tests"));
  EXPECT_EQ(context.submitter().value(), "user:octocat");

  // In order: the git group's keys, then the source group's.
  const std::vector<data::attributes::AttributeEntry> expected{
      {"git.baseApiUrl", "https://api.github.com"},
      {"git.basePublicUrl", "https://github.com"},
      {"git.baseAvatarUrl", "https://avatars.githubusercontent.com/"},
      {"source.type", "GitHubAction"},
      {"source.url", "https://github.com/acme/widgets/actions/runs/4711"}};
  const data::AttributeMap attributes = context.attributes();
  EXPECT_EQ(std::vector<data::attributes::AttributeEntry>(attributes.begin(), attributes.end()),
            expected);
}

TEST(GitHubActionEnvironmentContextTest, MatchesWhenCiAndWorkflowAreSetToAnything) {
  struct Case {
    std::optional<std::string> ci;
    std::optional<std::string> workflow;
    bool matches;
  };
  for (const Case& c : std::vector<Case>{{"false", "Release", true},
                                         {"", "", true},
                                         {"true", std::nullopt, false},
                                         {std::nullopt, "Release", false}}) {
    Environment env = runWith({{"CI", c.ci}, {"GITHUB_WORKFLOW", c.workflow}});
    EXPECT_EQ(GitHubActionEnvironmentContext(env).matchesEnvironment(), c.matches)
        << c.ci.value_or("(unset)") << " / " << c.workflow.value_or("(unset)");
  }
}

TEST(GitHubActionEnvironmentContextTest, IdentityFromTheVariables) {
  struct Case {
    std::string repository, workflow, runId, attempt;
    std::string org, project, module, build;
  };
  for (const Case& c : std::vector<Case>{
           {"acme", "Release", "0042", "1", "acme", "acme", "Release", "42_1"},
           {"a/b/c", "Build, test", "+7", "03", "a", "c", "Build", "7_3"},
           {"acme/widgets", "", "1", "1", "acme", "widgets", "-", "1_1"},
       }) {
    Environment env = runWith({{"GITHUB_REPOSITORY", c.repository},
                               {"GITHUB_WORKFLOW", c.workflow},
                               {"GITHUB_RUN_ID", c.runId},
                               {"GITHUB_RUN_ATTEMPT", c.attempt}});
    GitHubActionEnvironmentContext context(env);
    EXPECT_EQ(context.orgId()->value(), c.org) << c.repository;
    EXPECT_EQ(context.projectId()->value(), c.project) << c.repository;
    EXPECT_EQ(context.moduleId()->value(), c.module) << c.workflow;
    EXPECT_EQ(context.buildId()->value(), c.build) << c.runId << "_" << c.attempt;
  }
  Environment noWorkflow = runWith({{"GITHUB_WORKFLOW", std::nullopt}});
  EXPECT_EQ(GitHubActionEnvironmentContext(noWorkflow).moduleId()->value(), "-");
  Environment emptyActor = runWith({{"GITHUB_TRIGGERING_ACTOR", ""}});
  EXPECT_EQ(GitHubActionEnvironmentContext(emptyActor).submitter().value(), "user:");
}

TEST(GitHubActionEnvironmentContextTest, MissingOrMalformedVariablesFailTheOperationThatReadsThem) {
  struct Case {
    std::string variable;
    std::optional<std::string> value;
    std::function<void(GitHubActionEnvironmentContext&)> operation;
    std::string message;
  };
  const std::vector<Case> cases{
      {"GITHUB_REPOSITORY", std::nullopt, [](auto& c) { c.orgId(); },
       "env 'GITHUB_REPOSITORY' is required"},
      {"GITHUB_REPOSITORY", std::nullopt, [](auto& c) { c.projectId(); },
       "env 'GITHUB_REPOSITORY' is required"},
      {"GITHUB_RUN_ID", "abc", [](auto& c) { c.buildId(); }, "env 'GITHUB_RUN_ID' must be integer"},
      {"GITHUB_RUN_ATTEMPT", std::nullopt, [](auto& c) { c.buildId(); },
       "env 'GITHUB_RUN_ATTEMPT' is required"},
      {"GITHUB_REF", "", [](auto& c) { c.ref(); }, "env 'GITHUB_REF' must be string"},
      {"GITHUB_SHA", std::nullopt, [](auto& c) { c.sha(); }, "env 'GITHUB_SHA' is required"},
      {"OSTREVANE_GITHUB_JOB_NAME", std::nullopt, [](auto& c) { c.jobName(); },
       "env 'OSTREVANE_GITHUB_JOB_NAME' is required"},
      {"GITHUB_TRIGGERING_ACTOR", std::nullopt, [](auto& c) { c.submitter(); },
       "env 'GITHUB_TRIGGERING_ACTOR' is required"},
  };
  for (const Case& c : cases) {
    Environment env = runWith({{c.variable, c.value}});
    GitHubActionEnvironmentContext context(env);
    EXPECT_EQ(errorOf([&] { c.operation(context); }), c.message);
  }
  // An empty part reaches the value factory, which rejects it with its own message.
  Environment trailingSlash = runWith({{"GITHUB_REPOSITORY", "acme/"}});
  EXPECT_EQ(errorOf([&] { GitHubActionEnvironmentContext(trailingSlash).projectId(); }),
            errorOf([] { port::ProjectId::of(""); }));
}

TEST(GitHubActionEnvironmentContextTest, AttributeGroupsAreLeftOutInsteadOfFailing) {
  Environment noApi = runWith({{"GITHUB_API_URL", std::nullopt}});
  GitHubActionEnvironmentContext withoutApi(noApi);
  EXPECT_EQ(withoutApi.gitAttributes(), std::nullopt);
  EXPECT_NE(withoutApi.sourceAttributes(), std::nullopt);

  Environment noServer = runWith({{"GITHUB_SERVER_URL", std::nullopt}});
  GitHubActionEnvironmentContext withoutServer(noServer);
  EXPECT_EQ(withoutServer.gitAttributes(), std::nullopt);
  EXPECT_EQ(withoutServer.sourceAttributes(), std::nullopt);
  EXPECT_TRUE(withoutServer.attributes().empty());

  Environment badRun = runWith({{"GITHUB_RUN_ID", "abc"}});
  EXPECT_EQ(GitHubActionEnvironmentContext(badRun).sourceAttributes(), std::nullopt);

  // The server address is joined as written: a trailing "/" gives "//" before the repository.
  Environment trailing = runWith({{"GITHUB_SERVER_URL", "https://github.example/"}});
  EXPECT_EQ(GitHubActionEnvironmentContext(trailing).sourceAttributes()->url()->toString(),
            "https://github.example//acme/widgets/actions/runs/4711");
}

}  // namespace
}  // namespace ostrevane::cli::env::github

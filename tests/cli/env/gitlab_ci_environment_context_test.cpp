#include "cli/env/gitlab/gitlab_ci_environment_context.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "support/ci_environment.hpp"

namespace ostrevane::cli::env::gitlab {
namespace {

Environment::Entries fullPipeline() { return cli::testing::gitLabVariables(); }

// The full set with `changes` applied: a value replaces, nullopt removes the variable.
Environment pipelineWith(const cli::testing::VariableChanges& changes) {
  return cli::testing::environmentWith(fullPipeline(), changes);
}

using cli::testing::errorOf;

TEST(GitLabCIEnvironmentContextTest, FullPipelineGivesEveryFact) {
  Environment env(fullPipeline());
  GitLabCIEnvironmentContext context(env);
  EXPECT_TRUE(context.matchesEnvironment());
  EXPECT_EQ(context.describe(), "GitLab CI");
  EXPECT_EQ(context.collectionType(), CollectionType::none);
  EXPECT_TRUE(context.events().empty());
  EXPECT_EQ(context.orgId()->value(), "group");
  EXPECT_EQ(context.projectId()->value(), "sub/app");
  EXPECT_EQ(context.moduleId()->value(), "Nightly build");
  EXPECT_EQ(context.buildId()->value(), "00123_7");
  EXPECT_EQ(context.ref()->value(), "refs/heads/main");
  EXPECT_EQ(context.sha()->value(), "fedcba9876543210fedcba9876543210fedcba98");
  EXPECT_EQ(context.jobName(), std::optional<std::string>("unit-tests"));
  EXPECT_EQ(context.submitter().value(), "user:alice");

  // No avatar base in this form's git group.
  const std::vector<data::attributes::AttributeEntry> expected{
      {"git.baseApiUrl", "https://gitlab.example/api/v4"},
      {"git.basePublicUrl", "https://gitlab.example"},
      {"source.type", "GitLabCI"},
      {"source.url", "https://gitlab.example/group/sub/app/-/jobs/99"}};
  const data::AttributeMap attributes = context.attributes();
  EXPECT_EQ(std::vector<data::attributes::AttributeEntry>(attributes.begin(), attributes.end()),
            expected);
}

TEST(GitLabCIEnvironmentContextTest, MatchesOnlyTheExactTextTrue) {
  for (const auto& [value, matches] : std::vector<std::pair<std::optional<std::string>, bool>>{
           {"true", true}, {"TRUE", false}, {"True", false}, {"1", false}, {std::nullopt, false}}) {
    Environment env = pipelineWith({{"GITLAB_CI", value}});
    EXPECT_EQ(GitLabCIEnvironmentContext(env).matchesEnvironment(), matches)
        << value.value_or("(unset)");
  }
}

TEST(GitLabCIEnvironmentContextTest, ModuleFallsBackToBuildPipeline) {
  for (const std::optional<std::string>& name :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("   ")}) {
    Environment env = pipelineWith({{"CI_PIPELINE_NAME", name}});
    EXPECT_EQ(GitLabCIEnvironmentContext(env).moduleId()->value(), "Build Pipeline")
        << name.value_or("(unset)");
  }
  // Used as it is: no workflow-file handling.
  Environment workflowLike = pipelineWith({{"CI_PIPELINE_NAME", ".github/workflows/ci.yml"}});
  EXPECT_EQ(GitLabCIEnvironmentContext(workflowLike).moduleId()->value(),
            ".github/workflows/ci.yml");
}

TEST(GitLabCIEnvironmentContextTest, RefIsAbsentWithoutABranch) {
  // Tag and merge-request pipelines have no CI_COMMIT_BRANCH; the run goes on without a ref.
  Environment env = pipelineWith({{"CI_COMMIT_BRANCH", std::nullopt}});
  EXPECT_EQ(GitLabCIEnvironmentContext(env).ref(), std::nullopt);
}

TEST(GitLabCIEnvironmentContextTest, MissingOrMalformedVariablesFailTheOperationThatReadsThem) {
  struct Case {
    std::string variable;
    std::optional<std::string> value;
    std::function<void(GitLabCIEnvironmentContext&)> operation;
    std::string message;
  };
  const std::vector<Case> cases{
      {"GITLAB_USER_LOGIN", std::nullopt, [](auto& c) { c.submitter(); },
       "env 'GITLAB_USER_LOGIN' is required"},
      {"CI_COMMIT_SHA", "", [](auto& c) { c.sha(); }, "env 'CI_COMMIT_SHA' must be string"},
      {"CI_COMMIT_SHA", std::nullopt, [](auto& c) { c.sha(); }, "env 'CI_COMMIT_SHA' is required"},
      {"CI_JOB_NAME", std::nullopt, [](auto& c) { c.jobName(); }, "env 'CI_JOB_NAME' is required"},
      {"CI_PIPELINE_ID", std::nullopt, [](auto& c) { c.buildId(); },
       "env 'CI_PIPELINE_ID' is required"},
      {"CI_PIPELINE_IID", std::nullopt, [](auto& c) { c.buildId(); },
       "env 'CI_PIPELINE_IID' is required"},
      {"CI_PROJECT_PATH", std::nullopt, [](auto& c) { c.orgId(); },
       "env 'CI_PROJECT_PATH' is required"},
      {"CI_PROJECT_PATH", std::nullopt, [](auto& c) { c.projectId(); },
       "env 'CI_PROJECT_PATH' is required"},
  };
  for (const Case& c : cases) {
    Environment env = pipelineWith({{c.variable, c.value}});
    GitLabCIEnvironmentContext context(env);
    EXPECT_EQ(errorOf([&] { c.operation(context); }), c.message);
  }
  Environment noSlash = pipelineWith({{"CI_PROJECT_PATH", "app"}});
  EXPECT_EQ(GitLabCIEnvironmentContext(noSlash).orgId()->value(), "app");
  EXPECT_EQ(errorOf([&] { GitLabCIEnvironmentContext(noSlash).projectId(); }),
            errorOf([] { port::ProjectId::of(""); }));
}

TEST(GitLabCIEnvironmentContextTest, AttributeGroupsAreLeftOutInsteadOfFailing) {
  Environment noApi = pipelineWith({{"CI_API_V4_URL", std::nullopt}});
  EXPECT_EQ(GitLabCIEnvironmentContext(noApi).gitAttributes(), std::nullopt);
  EXPECT_NE(GitLabCIEnvironmentContext(noApi).sourceAttributes(), std::nullopt);

  Environment noJob = pipelineWith({{"CI_JOB_URL", std::nullopt}});
  EXPECT_EQ(GitLabCIEnvironmentContext(noJob).sourceAttributes(), std::nullopt);
  EXPECT_NE(GitLabCIEnvironmentContext(noJob).gitAttributes(), std::nullopt);

  Environment badServer = pipelineWith({{"CI_SERVER_URL", "https://h:99999999999"}});
  EXPECT_EQ(GitLabCIEnvironmentContext(badServer).gitAttributes(), std::nullopt);
}

}  // namespace
}  // namespace ostrevane::cli::env::gitlab

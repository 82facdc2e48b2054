#include <gtest/gtest.h>

#include <memory>

#include "adapter/http_client.hpp"
#include "adapter/production_randoms.hpp"
#include "cli/env/environment_context_for.hpp"

namespace ostrevane::cli::env {
namespace {

std::string describeChoice(Environment::Entries variables) {
  Environment env(std::move(variables));
  io::SystemClock clock;
  adapter::ProductionRandoms randoms;
  adapter::HttpClient handler;
  EnvironmentContextInputs inputs{env, clock, randoms, handler,
                                  std::make_shared<const config::OstrevaneConfig>()};
  return environmentContextFor(inputs)->describe();
}

TEST(CiEnvironmentContextChoiceTest, TriesGitHubActionsThenGitLabCi) {
  EXPECT_EQ(describeChoice({{"CI", "true"}, {"GITHUB_WORKFLOW", "Build"}}), "GitHub Action");
  EXPECT_EQ(describeChoice({{"GITLAB_CI", "true"}}), "GitLab CI");
  EXPECT_EQ(describeChoice({{"CI", "true"}, {"GITHUB_WORKFLOW", "Build"}, {"GITLAB_CI", "true"}}),
            "GitHub Action");
  EXPECT_EQ(describeChoice({{"ci", "1"}, {"github.workflow", "Build"}}), "GitHub Action");
  EXPECT_EQ(describeChoice({{"CI", "true"}, {"GITLAB_CI", "false"}}), "No API");
}

}  // namespace
}  // namespace ostrevane::cli::env

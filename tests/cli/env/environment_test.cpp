#include "cli/env/environment.hpp"

#include <gtest/gtest.h>

#include "cli/env/collection_type.hpp"
#include "cli/env/no_op_environment_context.hpp"

namespace ostrevane::cli::env {
namespace {

TEST(EnvironmentTest, ReadsNormalisedNamesAndTheFirstCommaPiece) {
  const char* const raw[] = {
      "ci=true", "GITHUB.SHA=abc", "LIST=a, b,c",     "BLANK= ",        "EMPTY=", "NO_EQUALS_SIGN",
      "X=1=2",   "DUP_NAME=first", "dup.name=second", "PADDED=  v  ,w", nullptr};
  Environment env = Environment::fromProcess(raw);
  EXPECT_EQ(env.read("CI"), "true");
  EXPECT_EQ(env.read("GITHUB_SHA"), "abc");
  EXPECT_EQ(env.read("github-sha"), "abc");
  EXPECT_EQ(env.read("LIST"), "a");
  EXPECT_EQ(env.read("BLANK"), "");
  EXPECT_EQ(env.read("EMPTY"), "");
  EXPECT_EQ(env.read("X"), "1=2");
  EXPECT_EQ(env.read("PADDED"), "v");
  EXPECT_EQ(env.read("DUP_NAME"), "first");
  EXPECT_EQ(env.read("NO_EQUALS_SIGN"), std::nullopt);
  EXPECT_EQ(env.read("MISSING"), std::nullopt);
  // Templates see the names as written.
  EXPECT_EQ(env.entries().front(), (std::pair<std::string, std::string>{"ci", "true"}));
  EXPECT_EQ(env.entries().size(), 9U);  // the entry without "=" is no variable
}

TEST(EnvironmentTest, NoCiContextHasNoDefaultsAndNoSubmitter) {
  NoOpEnvironmentContext context;
  EXPECT_EQ(context.describe(), "No API");
  EXPECT_FALSE(context.orgId() || context.projectId() || context.moduleId() || context.buildId() ||
               context.sha() || context.ref() || context.jobName() || context.gitAttributes());
  EXPECT_TRUE(context.events().empty());
  EXPECT_EQ(context.collectionType(), CollectionType::none);
  data::AttributeMap attributes = context.attributes();
  ASSERT_EQ(attributes.size(), 1U);
  EXPECT_EQ(*attributes.find("source.type"), "CLI");
  try {
    context.submitter();
    ADD_FAILURE();
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Could not detect CLI context");
  }
  std::string names;
  for (CollectionType type : kCollectionTypes) {
    names += std::string(name(type)) + " ";
  }
  EXPECT_EQ(names, "all none junit dart events files githubAction ");
}

}  // namespace
}  // namespace ostrevane::cli::env

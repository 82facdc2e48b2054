#include "cli/options/options.hpp"

#include <gtest/gtest.h>

#include "cli/parser/parse.hpp"
#include "cli/templates/eval.hpp"
#include "support/run_context_builder.hpp"

namespace ostrevane::cli::options {
namespace {

using cli::testing::RunContextFixture;
using Entries = env::Environment::Entries;

struct Identity : parser::Command {
  Identity() : parser::Command("identity") {}
  parser::Option<port::OrgId> org{*this, Options::organisation()};
  parser::Option<port::ProjectId> project{*this, Options::project()};
  parser::Option<port::ModuleId> module{*this, Options::module()};
  parser::Option<port::BuildId> build{*this, Options::build()};
  parser::Option<std::optional<port::CommitSHA>> sha{*this, Options::sha()};
  parser::Option<std::optional<port::CommitRef>> ref{*this, Options::ref()};
  parser::Option<std::vector<env::CollectionType>> enabled{*this, Options::collectionTypes()};
  parser::Option<std::vector<std::string>> include{*this, Options::notesIncludeOption()};
  parser::Option<std::vector<std::string>> exclude{*this, Options::excludeFilesOption()};
};

class OptionsTest : public ::testing::Test {
 protected:
  // Settles `words` against the command with `fixture`'s run context in the slot; returns
  // the usage error's text, "" when there is none.
  std::string settle(RunContextFixture& fixture, const std::vector<std::string>& words) {
    parser::CallContext call(fixture.terminal);
    call.setObject(fixture.context);
    auto result = parser::parse(command, words, {});
    try {
      parser::finalise(result.chain.front(), call);
    } catch (const parser::UsageError& error) {
      return error.what();
    }
    return "";
  }

  Identity command;
};

const std::vector<std::string> kIdentity = {"--org",    "o", "--project", "p",
                                            "--module", "m", "--build",   "b"};

std::vector<std::string> plus(std::vector<std::string> words,
                              const std::vector<std::string>& more) {
  words.insert(words.end(), more.begin(), more.end());
  return words;
}

TEST_F(OptionsTest, IdentityOptionsOutsideCi) {
  RunContextFixture fixture;
  EXPECT_EQ(settle(fixture, {}),
            "missing option --org\nmissing option --project\nmissing option --module\nmissing "
            "option --build");
  EXPECT_EQ(settle(fixture, kIdentity), "");
  EXPECT_EQ(command.org->toString(), "o");
  EXPECT_FALSE(command.sha.value().has_value());
  EXPECT_EQ(command.sha.valueText(), "null");
  EXPECT_EQ(settle(fixture, plus(kIdentity,
                                 {"--org", "a", "--org", "b", "--sha", "abc", "--ref", "refs/x"})),
            "");
  EXPECT_EQ(command.org->toString(), "b");
  EXPECT_EQ(command.sha.valueText(), "abc");
  EXPECT_EQ(command.ref.value()->toString(), "refs/x");
  // Every occurrence is converted, so an empty first value fails though the last is fine.
  std::string error = settle(fixture, plus(kIdentity, {"--org", "", "--org", "b"}));
  EXPECT_EQ(error.rfind("invalid value for --org: ", 0), 0U) << error;
  EXPECT_NE(error.find("OrgId"), std::string::npos) << error;
  // A value given on the command line is taken as it is.
  EXPECT_EQ(settle(fixture, plus(kIdentity, {"--module", ".github/workflows/release.yaml"})), "");
  EXPECT_EQ(command.module->toString(), ".github/workflows/release.yaml");
}

TEST_F(OptionsTest, ModuleAndBuildDefaultsComeFromTheConfigurationTemplates) {
  config::OstrevaneConfig config;
  config.moduleId = "{{env.SERVICE}}";
  config.buildId = "{{env.BUILD_NUMBER}}-{{random 4}}";
  RunContextFixture fixture(Entries{{"SERVICE", "billing"}, {"BUILD_NUMBER", "17"}}, config);
  EXPECT_EQ(settle(fixture, {"--project", "p"}), "missing option --org");
  EXPECT_EQ(settle(fixture, {"--org", "o", "--project", "p"}), "");
  EXPECT_EQ(command.module->toString(), "billing");
  std::string first = command.build->toString();
  EXPECT_EQ(first.size(), 7U);
  EXPECT_EQ(first.rfind("17-", 0), 0U);
  // Settling again evaluates the template again.
  EXPECT_EQ(settle(fixture, {"--org", "o", "--project", "p"}), "");
  EXPECT_NE(command.build->toString(), first);

  config.moduleId = ".github/workflows/release.yaml";
  config.buildId = "  {{env.BLANK}} ";
  RunContextFixture workflow(Entries{{"BLANK", " "}}, config);
  EXPECT_EQ(settle(workflow, {"--org", "o", "--project", "p"}), "missing option --build");
  EXPECT_EQ(command.module->toString(), "release");

  // A template that names an unset variable is no usage error, unless the option is given.
  config.buildId = "{{env.UNSET}}";
  RunContextFixture unset({}, config);
  EXPECT_THROW(settle(unset, {"--org", "o", "--project", "p"}), templates::TemplateEvaluationError);
  EXPECT_EQ(settle(unset, {"--org", "o", "--project", "p", "--build", "given"}), "");
}

TEST_F(OptionsTest, TemplatesStopAtTheLimitsOfTheirOption) {
  const std::string random4096 = "{{random 4096}}";
  std::string random;
  for (int i = 0; i < 10'000; ++i) {
    random += random4096;
  }
  const std::string emptyEach =
      "{{#each env}}{{#each ../env}}{{#each ../../env}}{{#each ../../../env}}{{/each}}{{/each}}"
      "{{/each}}{{/each}}";
  Entries variables;
  for (int i = 0; i < 60; ++i) {
    variables.emplace_back("V" + std::to_string(i), "v");
  }
  const std::vector<std::string> identity = {"--org", "o", "--project", "p"};
  struct Case {
    std::string moduleTemplate;
    std::string buildTemplate;
    std::string message;
  };
  const Case cases[] = {
      {random, "b", "Template of --module too long: 150000 bytes (limit 65536)"},
      {"m", random, "Template of --build too long: 150000 bytes (limit 65536)"},
      {random.substr(0, 40 * random4096.size()), "b",
       "Value of --module too long: 135168 bytes (limit 65536)"},
      {"m", random.substr(0, 40 * random4096.size()),
       "Value of --build too long: 135168 bytes (limit 65536)"},
      {emptyEach, "b", "Template of --module needs too many steps (limit 1000000)"},
      {"m", emptyEach, "Template of --build needs too many steps (limit 1000000)"},
  };
  for (const Case& c : cases) {
    config::OstrevaneConfig config;
    config.moduleId = c.moduleTemplate;
    config.buildId = c.buildTemplate;
    RunContextFixture fixture(variables, config);
    try {
      settle(fixture, identity);
      ADD_FAILURE() << c.message;
    } catch (const templates::TemplateEvaluationError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
    // Given on the command line, the option's template is never evaluated.
    EXPECT_EQ(settle(fixture, plus(identity, {"--module", "m", "--build", "b"})), "");
  }
  // A value of the limit's length is taken whole.
  config::OstrevaneConfig config;
  config.moduleId = random.substr(0, 16 * std::string("{{random 4096}}").size());
  RunContextFixture fixture(variables, config);
  EXPECT_EQ(settle(fixture, plus(identity, {"--build", "b"})), "");
  EXPECT_EQ(command.module->toString().size(), 65536U);
}

TEST_F(OptionsTest, ListOptions) {
  RunContextFixture fixture;
  using env::CollectionType;
  EXPECT_EQ(settle(fixture, kIdentity), "");
  EXPECT_EQ(command.enabled.value(), std::vector{CollectionType::all});
  EXPECT_EQ(command.include.value(), std::vector<std::string>{"**/*.md"});
  EXPECT_TRUE(command.exclude.value().empty());
  EXPECT_EQ(settle(fixture, plus(kIdentity, {"--enabled", "JUnit", "dart", "--include", "docs/**",
                                             "--exclude"})),
            "");
  EXPECT_EQ(command.enabled.value(), (std::vector{CollectionType::junit, CollectionType::dart}));
  EXPECT_EQ(command.enabled.valueText(), "[junit, dart]");
  EXPECT_EQ(command.include.value(), std::vector<std::string>{"docs/**"});
  EXPECT_EQ(settle(fixture,
                   plus(kIdentity, {"--enabled", "junit", "--enabled", "GITHUBACTION", "files"})),
            "");
  EXPECT_EQ(command.enabled.value(),
            (std::vector{CollectionType::githubAction, CollectionType::files}));
  EXPECT_EQ(settle(fixture, plus(kIdentity, {"--enabled", "jest"})),
            "invalid value for --enabled: invalid choice: jest. (choose from all, none, junit, "
            "dart, events, "
            "files, githubAction)");
}

}  // namespace
}  // namespace ostrevane::cli::options

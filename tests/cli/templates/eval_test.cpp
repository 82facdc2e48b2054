/*
 * Checks eval(), which renders a template against the environment of the run context and trims the
 * result. Values come from env, from extra entries passed by the caller and from the random
 * helper. Failures of any tested kind arrive as TemplateEvaluationError with the underlying
 * message inside.
 */
#include "cli/templates/eval.hpp"

#include <gtest/gtest.h>

#include "support/run_context_builder.hpp"

namespace ostrevane::cli::templates {
namespace {

using cli::testing::RunContextFixture;
using Entries = env::Environment::Entries;

bool onlyAlphabet(const std::string& text) {
  return text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") ==
         std::string::npos;
}

TEST(EvalTest, RendersTheEnvironmentTrimmed) {
  RunContextFixture fixture(Entries{{"GITHUB_RUN_ID", "42"},
                                    {"GITHUB_RUN_ATTEMPT", "3"},
                                    {"AMP", "a&b"},
                                    {"EMPTY", ""},
                                    {"lower", "x"},
                                    {"X", " value "}});
  auto& context = *fixture.context;
  // Trimming comes after rendering, so blanks inside the value of X vanish at the ends as well. An
  // empty variable counts as set: it prints nothing without an error, yet is false for #if.
  const std::pair<std::string, std::string> cases[] = {
      {"{{env.GITHUB_RUN_ID}}-{{env.GITHUB_RUN_ATTEMPT}}", "42-3"},
      {"{{env.AMP}}", "a&amp;b"},
      {"{{{env.AMP}}}", "a&b"},
      {" {{env.X}}\n", "value"},
      {"  plain text, no tags \t", "plain text, no tags"},
      {"[{{env.EMPTY}}]", "[]"},
      {"{{env.lower}}", "x"},
      {"{{#if env.EMPTY}}set{{else}}empty{{/if}}", "empty"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(eval(context, text), expected) << text;
  }
  // The real environment wins over an extra entry called env. The blank before "value" survives
  // because it is inside the result, not at its end.
  EXPECT_EQ(eval(context, "{{extra}}/{{env.X}}", {{"extra", "e"}, {"env", "shadowed"}}),
            "e/ value");
}

TEST(EvalTest, RandomDrawsFromTheAlphabet) {
  RunContextFixture fixture(Entries{{"LEN", "8"}});
  auto& context = *fixture.context;
  std::string built = eval(context, "build-{{random}}");
  // Six characters of "build-" plus the default length of 10.
  ASSERT_EQ(built.size(), 16U);
  EXPECT_EQ(built.rfind("build-", 0), 0U);
  EXPECT_TRUE(onlyAlphabet(built.substr(6)));
  // Two draws must differ; with 62 characters and 10 places an accidental match is negligible.
  EXPECT_NE(eval(context, "{{random}}"), eval(context, "{{random}}"));
  EXPECT_EQ(eval(context, "{{random 16}}").size(), 16U);
  EXPECT_EQ(eval(context, "{{random \"8\"}}").size(), 8U);
  EXPECT_EQ(eval(context, "{{random env.LEN}}").size(), 8U);
  EXPECT_EQ(eval(context, "{{random 0}}"), "");
  EXPECT_EQ(eval(context, "{{random -5}}"), "");
  // Arguments that are not whole numbers within the int range fall back to the default length of
  // 10. 2147483648 is one past that range.
  for (std::string text : {"{{random 1.5}}", "{{random \"x\"}}", "{{random 2147483648}}",
                           "{{random true}}", "{{random env.NONE}}"}) {
    EXPECT_EQ(eval(context, text).size(), 10U) << text;
  }
  // The largest int is a valid length, so there is no fallback to 10; the request itself is
  // refused.
  EXPECT_THROW(eval(context, "{{random 2147483647}}"), TemplateEvaluationError);
}

TEST(EvalTest, FailuresCarryTheUnderlyingMessage) {
  RunContextFixture fixture(Entries{{"HOME", "/root"}});
  auto& context = *fixture.context;
  // The message quotes the whole tag, so the misspelt evn can be found in the template.
  const std::pair<std::string, std::string> cases[] = {
      {"{{env.UNSET}}", "Missing key {{env.UNSET}}."},
      {"{{evn.HOME}}", "Missing key {{evn.HOME}}."},
      {"x-{{env.BUILD_TAG}}", "Missing key {{env.BUILD_TAG}}."},
      {"{{env.HOME", "unclosed tag"},
      {"{{> partial}}", "unsupported template feature: partials"},
  };
  for (const auto& [text, fragment] : cases) {
    try {
      eval(context, text);
      ADD_FAILURE() << text;
    } catch (const TemplateEvaluationError& error) {
      EXPECT_NE(std::string(error.what()).find(fragment), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace ostrevane::cli::templates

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

// `body` inside `depth` nested #each blocks over the environment ("../" reaching it from
// inside), as in {{#each env}}{{#each ../env}}x{{/each}}{{/each}} for depth 2 and body x.
std::string nestedEach(int depth, const std::string& body) {
  std::string text = "{{#each env}}";
  std::string parents;
  for (int i = 1; i < depth; ++i) {
    parents += "../";
    text += "{{#each " + parents + "env}}";
  }
  text += body;
  for (int i = 0; i < depth; ++i) {
    text += "{{/each}}";
  }
  return text;
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) {
    out += text;
  }
  return out;
}

Entries sixtyVariables() {
  Entries entries;
  for (int i = 0; i < 60; ++i) {
    entries.emplace_back("VARIABLE_" + std::to_string(i), "value " + std::to_string(i));
  }
  return entries;
}

// Templates that would run for minutes and take gigabytes if left alone: each ends with the
// message of the option whose value it makes.
TEST(EvalTest, HostileTemplatesFailNamingTheOption) {
  RunContextFixture fixture(sixtyVariables());
  auto& context = *fixture.context;
  const EvalLimits module{.option = "--module", .maxLength = 65536};
  const EvalLimits build{.option = "--build", .maxLength = 65536};
  struct Case {
    std::string text;
    const EvalLimits& limits;
    std::string message;
  };
  const std::string tooManySteps = "Template of --module needs too many steps (limit 1000000)";
  const Case cases[] = {
      // Rendering stops at twice the value's limit.
      {nestedEach(5, "x"), module, "Value of --module too long: 131073 bytes (limit 65536)"},
      {nestedEach(6, "x"), module, "Value of --module too long: 131073 bytes (limit 65536)"},
      {nestedEach(5, "{{{@key}}}"), build, "Value of --build too long: 131080 bytes (limit 65536)"},
      {repeated("{{random 4096}}", 40), build,
       "Value of --build too long: 135168 bytes (limit 65536)"},
      // Long templates are not even compiled.
      {repeated("{{random 4096}}", 10'000), build,
       "Template of --build too long: 150000 bytes (limit 65536)"},
      {repeated("{{!}}", 200'000), module,
       "Template of --module too long: 1000000 bytes (limit 65536)"},
      {repeated("{{!}}", 4'000'000), module,
       "Template of --module too long: 20000000 bytes (limit 65536)"},
      {std::string(20'000'000, 'x'), module,
       "Template of --module too long: 20000000 bytes (limit 65536)"},
      // Nothing written at all: only the steps end it.
      {nestedEach(6, ""), module, tooManySteps},
      {nestedEach(6, "{{random 0}}{{! nothing }}{{#if this}}{{/if}}"), module, tooManySteps},
      {nestedEach(6, "{{random 0 ../env ../env ../env ../env}}"), module, tooManySteps},
      {nestedEach(4, "{{#if ../../../env.VARIABLE_59}}{{/if}}"), module, tooManySteps},
      // Long text read at each step costs steps of its own.
      {nestedEach(6, "{{#if " + std::string(63 * 1024, '0') + "1}}{{/if}}"), module, tooManySteps},
  };
  for (const Case& c : cases) {
    try {
      eval(context, c.text, {}, c.limits);
      ADD_FAILURE() << c.text.substr(0, 80);
    } catch (const TemplateEvaluationError& error) {
      EXPECT_EQ(std::string(error.what()), c.message) << c.text.substr(0, 80);
    }
  }
  // Long names and values of the environment, the longest that Linux passes.
  Entries longVariables;
  for (int i = 0; i < 16; ++i) {
    longVariables.emplace_back(std::string(128 * 1024 - 8, 'N') + std::to_string(10 + i), "v");
  }
  longVariables.emplace_back("ZEROS", std::string(128 * 1024, '0'));
  RunContextFixture longFixture(longVariables);
  for (const std::string& text : {nestedEach(5, ""), nestedEach(5, "{{random @root.env.ZEROS}}")}) {
    try {
      eval(*longFixture.context, text, {}, module);
      ADD_FAILURE() << text;
    } catch (const TemplateEvaluationError& error) {
      EXPECT_EQ(std::string(error.what()), tooManySteps) << text;
    }
  }
}

TEST(EvalTest, TextUpToTheLimitIsKeptWhole) {
  RunContextFixture fixture(sixtyVariables());
  auto& context = *fixture.context;
  const EvalLimits limits{.option = "--module", .maxLength = 65536};
  std::string whole = eval(context, repeated("{{random 4096}}", 16), {}, limits);
  EXPECT_EQ(whole.size(), 65536U);
  EXPECT_TRUE(onlyAlphabet(whole));
  // Escaping counts: 13,107 "&amp;" (51 times 257) and one more byte are past the limit.
  RunContextFixture amp(Entries{{"AMP", std::string(257, '&')}});
  EXPECT_EQ(eval(*amp.context, repeated("{{env.AMP}}", 51) + "x", {}, limits).size(), 65536U);
  EXPECT_THROW(eval(*amp.context, repeated("{{env.AMP}}", 51) + "xy", {}, limits),
               TemplateEvaluationError);
  // A template that goes round the environment a sensible number of times is far from the
  // bound on steps.
  EXPECT_EQ(eval(context, nestedEach(2, "{{#if @first}}{{@index}}{{/if}}")).size(), 60U);
}

// The limit is the value's, the text once trimmed; only rendering past twice the limit stops
// early, whatever trimming would have left.
TEST(EvalTest, TheLimitHoldsForTheTrimmedValue) {
  const std::string v(65536, 'v');
  Entries variables = sixtyVariables();
  variables.emplace_back("V", v);
  variables.emplace_back("W", v + "w");
  RunContextFixture fixture(variables);
  const EvalLimits limits{.option = "--build", .maxLength = 65536};
  const std::pair<std::string, std::string> accepted[] = {
      {"{{env.V}} ", v},
      {" \n{{env.V}}\t\n", v},
      // As long as a template may be, and rendered just under twice the limit.
      {"{{env.V}}" + std::string(65536 - 9, ' '), v},
  };
  for (const auto& [text, value] : accepted) {
    EXPECT_EQ(eval(*fixture.context, text, {}, limits), value) << text.substr(0, 40);
  }
  const std::pair<std::string, std::string> refused[] = {
      {"{{env.V}}x ", "Value of --build too long: 65537 bytes (limit 65536)"},
      {" {{env.W}} ", "Value of --build too long: 65537 bytes (limit 65536)"},
      {"{{env.V}}{{env.V}}", "Value of --build too long: 131072 bytes (limit 65536)"},
      {"{{env.V}}{{env.V}}x", "Value of --build too long: 131073 bytes (limit 65536)"},
      // A letter, then 238,328 blanks (62 cubed): rendering stops once past 131,072 bytes,
      // though the value would be one byte long.
      {"x" + nestedEach(3, " "), "Value of --build too long: 131073 bytes (limit 65536)"},
  };
  for (const auto& [text, message] : refused) {
    try {
      eval(*fixture.context, text, {}, limits);
      ADD_FAILURE() << text.substr(0, 40);
    } catch (const TemplateEvaluationError& error) {
      EXPECT_EQ(std::string(error.what()), message) << text.substr(0, 40);
    }
  }
}

}  // namespace
}  // namespace ostrevane::cli::templates

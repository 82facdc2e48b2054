#include "cli/env/environment_variable.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "cli/env/ostrevane_cli_environment.hpp"
#include "port/commit_ref.hpp"

namespace ostrevane::cli::env {
namespace {

// The message of the EnvironmentVariableError that `read` raises, or "" when it raises none.
template <class Read>
std::string errorOf(Read read) {
  try {
    read();
  } catch (const EnvironmentVariableError& error) {
    return error.what();
  }
  return "";
}

TEST(EnvironmentVariableTest, RequiredVariablesReadByTheRunsRuleAndNameTheMissingOne) {
  const Environment env(
      {{"github_run_id", " +0042 , 7"}, {"EMPTY", ""}, {"GITHUB_API_URL", "https://api.example"}});

  EXPECT_EQ(integerVariable<Presence::required>("GITHUB_RUN_ID").read(env), 42);
  EXPECT_EQ(textVariable<Presence::required>("EMPTY").read(env), "");
  EXPECT_EQ(uriVariable<Presence::required>("GITHUB_API_URL").read(env),
            port::Uri::of("https://api.example"));

  EXPECT_EQ(errorOf([&] { textVariable<Presence::required>("GITHUB_SHA").read(env); }),
            "env 'GITHUB_SHA' is required");
}

TEST(EnvironmentVariableTest, OptionalVariablesReadAsAbsentWhenUnset) {
  const Environment env(Environment::Entries{{"CI", ""}});
  EXPECT_EQ(textVariable<Presence::optional>("CI").read(env), std::optional<std::string>(""));
  EXPECT_EQ(textVariable<Presence::optional>("GITHUB_WORKFLOW").read(env), std::nullopt);
  EXPECT_EQ(integerVariable<Presence::optional>("GITHUB_RUN_ID").read(env), std::nullopt);
}

TEST(EnvironmentVariableTest, RejectedTextsNameTheKindWordAndNotTheValue) {
  const Environment env({{"NUMBER", "12abc"},
                         {"HUGE", "9223372036854775808"},
                         {"URI", "http://host:99999999999/"},
                         {"REF", ""},
                         {"OSTREVANE_API_KEY", " , secret-after-comma"}});
  struct Case {
    std::string message;
    std::string actual;
  };
  const Case cases[] = {
      {"env 'NUMBER' must be integer",
       errorOf([&] { integerVariable<Presence::required>("NUMBER").read(env); })},
      {"env 'HUGE' must be integer",
       errorOf([&] { integerVariable<Presence::optional>("HUGE").read(env); })},
      {"env 'URI' must be string",
       errorOf([&] { uriVariable<Presence::required>("URI").read(env); })},
      {"env 'REF' must be string", errorOf([&] {
         valueVariable<Presence::required>("REF", port::CommitRef::factory()).read(env);
       })},
      // The empty first piece of the value: the ApiKey factory rejects it.
      {"env 'OSTREVANE_API_KEY' must be string", errorOf([&] { ostrevaneApiKey().read(env); })},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.actual, c.message);
  }
}

TEST(EnvironmentVariableTest, TheApiKeyIsTheWholeTrimmedFirstPiece) {
  const Environment env(Environment::Entries{{"OSTREVANE_API_KEY", "  k3y-with.dots  , other"}});
  EXPECT_EQ(ostrevaneApiKey().read(env).revealForHeader(), "k3y-with.dots");
  EXPECT_EQ(errorOf([] { ostrevaneApiKey().read(Environment()); }),
            "env 'OSTREVANE_API_KEY' is required");
  EXPECT_EQ(kOstrevaneApiKeyHeader, "Ostrevane-Api-Key");
}

}  // namespace
}  // namespace ostrevane::cli::env

// The built program, run as a CI step runs it: an environment built from empty, its own
// working directory and a private TMPDIR (where the attachments directory goes).

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/ci_environment.hpp"
#include "support/process_runner.hpp"
#include "support/raw_reply_server.hpp"
#include "support/run_directories.hpp"

namespace ostrevane::cli {
namespace {

using ostrevane::testing::ProcessResult;
using ostrevane::testing::RawReplyServer;
using ostrevane::testing::RunDirectories;

// The value of the query parameter `name` in the request line of `head`, as sent.
std::string queryParameter(const std::string& head, const std::string& name) {
  const std::string line = head.substr(0, head.find("\r\n"));
  const std::size_t query = line.find('?');
  const std::size_t end = line.rfind(' ');
  if (query == std::string::npos || end == std::string::npos || end < query) {
    return "";
  }
  const std::string parameters = "&" + line.substr(query + 1, end - query - 1) + "&";
  const std::size_t at = parameters.find("&" + name + "=");
  if (at == std::string::npos) {
    return "";
  }
  const std::size_t start = at + name.size() + 2;
  return parameters.substr(start, parameters.find('&', start) - start);
}

class OstrevaneBinaryTest : public ::testing::Test {
 protected:
  std::filesystem::path work() const { return dirs.work(); }
  std::filesystem::path tmp() const { return dirs.tmp(); }

  void write(const std::string& name, const std::string& content) { dirs.write(name, content); }

  ProcessResult run(std::vector<std::string> words, std::string input = {}) {
    words.insert(words.begin(), OSTREVANE_BINARY);
    return ostrevane::testing::runProcess({.arguments = words,
                                           .environment = {{"TMPDIR", tmp().string()}},
                                           .workingDirectory = work(),
                                           .input = std::move(input)});
  }

  // The attachments directories left in the private TMPDIR.
  std::size_t attachmentDirectories() const {
    std::size_t count = 0;
    for (const std::string& name : dirs.tmpEntries()) {
      count += name.rfind("ostrevane-attachments", 0) == 0 ? 1U : 0U;
    }
    return count;
  }

  RunDirectories dirs;
};

TEST_F(OstrevaneBinaryTest, VersionPrintsTheVersionAndCleansUp) {
  ProcessResult result = run({"version"});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, "0.0.15\n");
  EXPECT_EQ(result.err, "");
  // The root ran (its runAfter removed the attachments directory it had made).
  EXPECT_EQ(attachmentDirectories(), 0U);
}

TEST_F(OstrevaneBinaryTest, NoArgumentsShowsTheRootHelpAsAnError) {
  ProcessResult result = run({});
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err.rfind("Usage: ostrevane [OPTIONS] COMMAND [ARGS]...\n", 0), 0U)
      << result.err;
  EXPECT_NE(result.err.find("\n  version  Returns application version\n"), std::string::npos)
      << result.err;
  EXPECT_EQ(attachmentDirectories(), 0U);
}

TEST_F(OstrevaneBinaryTest, HelpGoesToStandardOutputAndNothingRuns) {
  // A broken default configuration shows that the root did not even settle its options.
  write("ostrevane.json", "{broken");
  for (const auto& words : std::vector<std::vector<std::string>>{
           {"version", "-h"}, {"--help", "version"}, {"version", "--help", "--bogus"}}) {
    ProcessResult result = run(words);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const bool root = words.front() == "--help";
    EXPECT_EQ(result.out.rfind(root ? "Usage: ostrevane [OPTIONS] COMMAND"
                                    : "Usage: ostrevane version [OPTIONS]\n",
                               0),
              0U)
        << result.out;
  }
  ProcessResult root = run({"--help"});
  EXPECT_NE(root.out.find("--config value  Path to ostrevane CLI config\n"), std::string::npos)
      << root.out;
  EXPECT_NE(root.out.find("--verbose       Set verbose mode.\n"), std::string::npos) << root.out;
  EXPECT_EQ(root.out.find("--base-url"), std::string::npos);
  EXPECT_EQ(attachmentDirectories(), 0U);
}

TEST_F(OstrevaneBinaryTest, UsageErrorsEndWithStatusTwoOnStandardError) {
  struct Case {
    std::vector<std::string> words;
    std::string error;
  };
  const Case cases[] = {
      {{"nope"}, "Error: no such subcommand: nope\n"},
      {{"--bogus=secret-value", "version"}, "Error: no such option: --bogus\n"},
      {{"--config"}, "Error: option --config requires a value\n"},
      {{"--verbose=yes", "version"}, "Error: option --verbose does not take a value\n"},
      {{"--base-url=https://host:99999999999/", "version"},
       "Error: invalid value for --base-url: Invalid authority: host:99999999999\n"},
      // The user information of the base URL is a secret; the message shows "***" instead.
      {{"--base-url", "https://user:secret-value@host:99999999999/", "version"},
       "Error: invalid value for --base-url: Invalid authority: ***@host:99999999999\n"},
      {{"--base-url=https://secret-value@host/#x\ny", "version"},
       "Error: invalid value for --base-url: Invalid Uri: https://***@host/#x\ny\n"},
      // After the root ran: its attachments directory is removed all the same.
      {{"version", "extra"}, "Error: unexpected argument: extra\n"},
      {{"version", "-x"}, "Error: no such option: -x\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    dirs.clearTmp();
    ProcessResult result = run(c.words);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("Usage: ostrevane", 0), 0U) << result.err;
    EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("secret-value"), std::string::npos);
    EXPECT_EQ(attachmentDirectories(), 0U);
  }
}

TEST_F(OstrevaneBinaryTest, ArgumentFilesAreExpandedWhileTheWordsAreRead) {
  write("args", "--verbose # the words of a file\n'version'\n");
  write("nested", "@args");
  write("loop", "@loop");
  write("quote", "'version");
  write("sub/at", "@@version");

  ProcessResult result = run({"@args"});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out, "0.0.15\n");
  EXPECT_EQ(run({"@nested"}).out, "0.0.15\n");

  const std::pair<std::vector<std::string>, std::string> failures[] = {
      {{"@missing"}, "Error: missing not found\n"},
      {{"@sub"}, "Error: sub not found\n"},
      {{"@@args"}, "Error: no such subcommand: @args\n"},
      {{"@sub/at"}, "Error: no such subcommand: @version\n"},
      {{"@quote"}, "Error: quote: unclosed quote\n"},
      {{"@loop"}, "Error: loop: argument files nested more than 16 levels deep\n"},
      {{"version", "@args"}, "Error: no such option: --verbose\n"},
  };
  for (const auto& [words, error] : failures) {
    ProcessResult failed = run(words);
    EXPECT_EQ(failed.exitStatus, 2) << words.front();
    EXPECT_EQ(failed.out, "");
    EXPECT_NE(failed.err.find(error), std::string::npos) << failed.err;
  }
}

TEST_F(OstrevaneBinaryTest, TheConfigurationIsLoadedBeforeAnyCommandRuns) {
  write("broken.json", "{\"collect\": {\"junit\": {\"enabled\": \"yes\"}}}");
  write("good.json", "{\"moduleId\": \"m\"}");

  ProcessResult named = run({"--config", "broken.json", "version"});
  EXPECT_EQ(named.exitStatus, 2);
  EXPECT_EQ(named.out, "");
  EXPECT_NE(named.err.find("Error: invalid value for --config: "), std::string::npos) << named.err;
  EXPECT_NE(named.err.find("$.collect.junit.enabled"), std::string::npos) << named.err;

  // Every occurrence is loaded: a broken first file fails although the last one is good.
  EXPECT_EQ(run({"--config", "broken.json", "--config", "good.json", "version"}).exitStatus, 2);
  EXPECT_EQ(run({"--config", "good.json", "version"}).out, "0.0.15\n");

  ProcessResult missing = run({"--config=missing.json", "version"});
  EXPECT_EQ(missing.exitStatus, 2);
  EXPECT_NE(missing.err.find("Error: invalid value for --config: missing.json: "),
            std::string::npos)
      << missing.err;

  // The default file is no usage error: it ends the run as an error, status 1.
  write("ostrevane.json", "{} trailing");
  ProcessResult defaultFile = run({"version"});
  EXPECT_EQ(defaultFile.exitStatus, 1);
  EXPECT_EQ(defaultFile.out, "");
  EXPECT_NE(defaultFile.err.find("JSON document was not fully consumed."), std::string::npos)
      << defaultFile.err;
  EXPECT_EQ(defaultFile.err.find("Usage:"), std::string::npos);
  // A blank --config means the default file too, but inside a conversion: a usage error.
  EXPECT_EQ(run({"--config", " ", "version"}).exitStatus, 2);
  EXPECT_EQ(run({"--config", "good.json", "version"}).exitStatus, 0);

  write("ostrevane.json", "null");
  ProcessResult null = run({"version"});
  EXPECT_EQ(null.exitStatus, 1);
  EXPECT_NE(null.err, "");
}

TEST_F(OstrevaneBinaryTest, TheConfigurationIsReadOnceACall) {
  // A pipe reads empty the second time: the options settled again before the after-hooks
  // keep the configuration read before the first command.
  ProcessResult piped = run({"--config", "/dev/stdin", "version"}, "{\"moduleId\": \"m\"}");
  EXPECT_EQ(piped.exitStatus, 0) << piped.err;
  EXPECT_EQ(piped.out, "0.0.15\n");
  EXPECT_EQ(piped.err, "");
  EXPECT_EQ(attachmentDirectories(), 0U);
}

TEST_F(OstrevaneBinaryTest, AHostileTemplateEndsTheCallNamingItsOption) {
  std::string random;
  for (int i = 0; i < 10'000; ++i) {
    random += "{{random 4096}}";
  }
  std::string steps = "{{#each env}}";
  std::string parents;
  for (int i = 1; i < 6; ++i) {
    parents += "../";
    steps += "{{#each " + parents + "env}}";
  }
  for (int i = 0; i < 6; ++i) {
    steps += "{{/each}}";
  }
  std::map<std::string, std::string> environment = {{"TMPDIR", tmp().string()}};
  for (int i = 0; i < 60; ++i) {
    environment.emplace("VARIABLE_" + std::to_string(i), "value");
  }
  std::string comments;
  for (int i = 0; i < 200'000; ++i) {
    comments += "{{!}}";
  }
  const std::pair<std::string, std::string> cases[] = {
      {"{\"moduleId\": \"" + random.substr(0, 40 * std::string("{{random 4096}}").size()) + "\"}",
       "Value of --module too long: 135168 bytes (limit 65536)\n"},
      {"{\"moduleId\": \"" + random + "\"}",
       "Template of --module too long: 150000 bytes (limit 65536)\n"},
      // A megabyte of template, not compiled at all.
      {"{\"moduleId\": \"" + comments + "\"}",
       "Template of --module too long: 1000000 bytes (limit 65536)\n"},
      {"{\"buildId\": \"" + steps + "\"}",
       "Template of --build needs too many steps (limit 1000000)\n"},
  };
  for (const auto& [config, message] : cases) {
    SCOPED_TRACE(message);
    write("ostrevane.json", config);
    const bool module = config.find("moduleId") != std::string::npos;
    ProcessResult result = ostrevane::testing::runProcess(
        {.arguments = {OSTREVANE_BINARY, "--config", "ostrevane.json", "collect", "--org", "o",
                       "--project", "p", module ? "--build" : "--module", module ? "b" : "m"},
         .environment = environment,
         .workingDirectory = work()});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, message);
    EXPECT_EQ(attachmentDirectories(), 0U);
  }
}

TEST_F(OstrevaneBinaryTest, ATemplatedValueAtTheLimitOnceTrimmedIsUploaded) {
  // No commas (the environment keeps a variable's text up to the first one), and nothing that
  // the address would have to encode.
  std::string atLimit;
  while (atLimit.size() < 65536) {
    atLimit += "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_.";
  }
  atLimit.resize(65536);
  write("ostrevane.json", "{\"buildId\": \"{{env.V}} \"}");
  const std::pair<std::string, std::string> cases[] = {
      {atLimit, ""},
      {atLimit + "x", "Value of --build too long: 65537 bytes (limit 65536)\n"},
  };
  for (const auto& [value, message] : cases) {
    SCOPED_TRACE(message);
    // The loopback server of the other tests cannot stand in: the packaged cpp-httplib answers
    // 414 to any request line over 8 KiB, and an upload address holding a value near the 64 KiB
    // limit is longer.
    RawReplyServer server;
    const env::Environment::Entries gitHub = testing::gitHubVariables();
    std::map<std::string, std::string> environment(gitHub.begin(), gitHub.end());
    environment.insert({{"TMPDIR", tmp().string()}, {"OSTREVANE_API_KEY", "k"}, {"V", value}});
    ProcessResult result = ostrevane::testing::runProcess(
        {.arguments = {OSTREVANE_BINARY, "--base-url=" + server.baseUrl(), "collect"},
         .environment = environment,
         .workingDirectory = work()});
    if (message.empty()) {
      EXPECT_EQ(result.exitStatus, 0) << result.err;
      EXPECT_EQ(result.err, "");
      // Compared whole, but not printed whole.
      ASSERT_EQ(server.heads().size(), 1U);
      const std::string sent = queryParameter(server.heads()[0], "build");
      EXPECT_TRUE(sent == value) << sent.size() << " bytes: " << sent.substr(0, 80);
    } else {
      EXPECT_EQ(result.exitStatus, 1);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, message);
      EXPECT_TRUE(server.heads().empty());
    }
    EXPECT_EQ(attachmentDirectories(), 0U);
  }
}

}  // namespace
}  // namespace ostrevane::cli

// `collect` run as a CI step: the request it sends, the bundle, what it prints and what it
// leaves behind.

#include "cli/commands/collect_fixture.hpp"

namespace ostrevane::cli::testing {
namespace {

class CollectCommandTest : public CommandRunFixture {};

TEST_F(CollectCommandTest, GitHubActionsUploadsOneBundleAndPrintsTheBuild) {
  server.enqueue({.status = 200, .body = R"({"build":"https://app.example/builds/42","other":1})"});
  ProcessResult result = run({"collect"}, gitHubRun());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out,
            "Ostrevane CLI v.0.0.15 - GitHub Action\n"
            "Collecting events to " +
                server.baseUrl() +
                " ... done\n"
                "Build: https://app.example/builds/42\n");
  EXPECT_EQ(result.err, "");

  std::vector<Upload> sent = uploads();
  ASSERT_EQ(sent.size(), 1U);
  const RecordedRequest& request = sent[0].request;
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.version, "HTTP/1.1");
  EXPECT_EQ(request.path, "/v1/collect/bundle");
  EXPECT_EQ(request.queryParameters, (std::vector<NameValue>{{"submitter", "octocat"},
                                                             {"org", "acme"},
                                                             {"project", "widgets"},
                                                             {"module", "build"},
                                                             {"build", "4711_2"},
                                                             {"sha", kSha},
                                                             {"ref", "refs/heads/main"}}));
  EXPECT_EQ(request.query,
            "submitter=octocat&org=acme&project=widgets&module=build&build=4711_2&sha=" +
                std::string(kSha) + "&ref=refs%2Fheads%2Fmain");
  EXPECT_EQ(request.header("Ostrevane-Api-Key"), std::optional<std::string>(kApiKey));
  EXPECT_EQ(request.headerCount("Ostrevane-Api-Key"), 1U);
  EXPECT_EQ(request.headerCount("Expect"), 0U);
  ASSERT_EQ(request.parts.size(), 1U);
  EXPECT_EQ(request.parts[0].name, "bundle");
  EXPECT_EQ(request.parts[0].fileName, "bundle.zip");
  EXPECT_EQ(request.parts[0].contentType, "application/octet-stream");

  // Nothing to collect in the working directory: ".meta" and an events member with the
  // collectors' timing events only, the event-file collector's last.
  ASSERT_EQ(sent[0].members.size(), 2U);
  EXPECT_EQ(sent[0].members[0].name, ".meta");
  ASSERT_FALSE(sent[0].events.empty());
  for (const data::DataEvent& event : sent[0].events) {
    EXPECT_EQ(event.type(), data::DataEventType::ostrevane());
  }
  EXPECT_EQ(*sent[0].events.back().attributes().find("ostrevane.category"), "collect");

  // The copy under ./build is the archive that was sent; TMPDIR is left as it was.
  const std::vector<std::filesystem::path> copies = buildCopies();
  ASSERT_EQ(copies.size(), 1U);
  EXPECT_EQ(copies[0].filename().string().rfind("bb", 0), 0U);
  EXPECT_EQ(copies[0].extension(), ".zip");
  EXPECT_EQ(ostrevane::testing::readFile(copies[0]), request.parts[0].content);
  EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
}

TEST_F(CollectCommandTest, GitLabCiWithoutABranchSendsNoRef) {
  std::map<std::string, std::string> variables = gitLabRun();
  variables["CI_COMMIT_BRANCH"] = "";  // removed: a tag pipeline
  ProcessResult result = run({"collect"}, variables);
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out, "Ostrevane CLI v.0.0.15 - GitLab CI\nCollecting events to " +
                            server.baseUrl() + " ... done\n");
  std::vector<Upload> sent = uploads();
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_EQ(sent[0].request.queryParameters, (std::vector<NameValue>{{"submitter", "alice"},
                                                                     {"org", "group"},
                                                                     {"project", "sub/app"},
                                                                     {"module", "Build Pipeline"},
                                                                     {"build", "00123_7"},
                                                                     {"sha", kSha}}));
  EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
}

TEST_F(CollectCommandTest, OptionsOverrideTheEnvironmentsDefaults) {
  ProcessResult result = run({"collect", "--enabled", "JUnit", "dart", "--org", "o", "--project",
                              "p", "--module", "m", "--build", "b", "--sha", "s", "--ref", "r"},
                             gitLabRun());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  std::vector<Upload> sent = uploads();
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_EQ(sent[0].request.queryParameters, (std::vector<NameValue>{{"submitter", "alice"},
                                                                     {"org", "o"},
                                                                     {"project", "p"},
                                                                     {"module", "m"},
                                                                     {"build", "b"},
                                                                     {"sha", "s"},
                                                                     {"ref", "r"}}));
}

TEST_F(CollectCommandTest, FailedUploadsArePrintedAndLeaveTheStatusAlone) {
  struct Case {
    std::string name;
    std::optional<ScriptedReply> reply;
    bool refused;
    std::string outcome;
  };
  for (const Case& c : std::vector<Case>{
           {"404", ScriptedReply{.status = 404, .body = "missing"}, false, "[404]"},
           {"refused port", std::nullopt, true, "[503]"},
           {"200 with {}", ScriptedReply{.status = 200, .body = "{}"}, false, "done"}}) {
    SCOPED_TRACE(c.name);
    if (c.reply) {
      server.enqueue(*c.reply);
    }
    const std::string base = c.refused ? refusedBaseUrl() : server.baseUrl();
    ProcessResult result = run({"collect"}, gitHubRun(), base);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, "Ostrevane CLI v.0.0.15 - GitHub Action\nCollecting events to " + base +
                              " ... " + c.outcome + "\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
  }
  // Each run kept its copy, also when the upload failed.
  EXPECT_EQ(buildCopies().size(), 3U);
}

TEST_F(CollectCommandTest, MissingApiKeySendsNothing) {
  std::map<std::string, std::string> variables = gitHubRun();
  variables["OSTREVANE_API_KEY"] = "";  // removed
  ProcessResult result = run({"collect"}, variables);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out, "Ostrevane CLI v.0.0.15 - GitHub Action\nCollecting events to " +
                            server.baseUrl() + " ... env 'OSTREVANE_API_KEY' is required\n");
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(buildCopies().empty());
  EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
}

TEST_F(CollectCommandTest, OutsideCiTheMissingSubmitterEndsTheRunBeforeTheUpload) {
  ProcessResult result =
      run({"collect", "--org", "o", "--project", "p", "--module", "m", "--build", "b"}, {});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.out, "Ostrevane CLI v.0.0.15 - No API\n");
  EXPECT_EQ(result.err, "Could not detect CLI context\n");
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(buildCopies().empty());
}

TEST_F(CollectCommandTest, UsageErrorsEndWithStatusTwoAndSendNothing) {
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"collect"}, {"collect", "--enabled", "jest"}, {"collect", "--bogus"}}) {
    ProcessResult result =
        run(words, words.size() == 1 ? std::map<std::string, std::string>{} : gitHubRun());
    EXPECT_EQ(result.exitStatus, 2) << words.back();
    EXPECT_NE(result.err.find("Usage: ostrevane collect"), std::string::npos) << result.err;
  }
  ProcessResult jest = run({"collect", "--enabled", "jest"}, gitHubRun());
  EXPECT_NE(jest.err.find("invalid choice: jest. (choose from all, none, junit, dart, events, "
                          "files, githubAction)"),
            std::string::npos)
      << jest.err;
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace ostrevane::cli::testing

namespace ostrevane::cli::testing {
namespace {

TEST_F(CollectCommandTest, TheRootListsCollectAndTraceBeforeVersion) {
  ProcessResult result = run({"--help"}, {});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_NE(
      result.out.find("Commands:\n"
                      "  collect  Collects all events (e.g. test results, build tool events)\n"
                      "  trace    Traces execution of a command\n"
                      "  version  Returns application version\n"),
      std::string::npos)
      << result.out;
}

}  // namespace
}  // namespace ostrevane::cli::testing

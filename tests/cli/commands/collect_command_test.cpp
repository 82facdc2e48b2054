// `collect` run as a CI step: the request it sends, the bundle, what it prints and what it
// leaves behind.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "cli/commands/collect_fixture.hpp"

namespace ostrevane::cli::testing {
namespace {

// Runs the built `collect` command as a child process against a loopback server, then checks exit
// status, printed text, received requests and files on disk. A test that needs a particular reply
// queues it before run(), since run() hands back the finished process's result. uploads() then
// turns the recorded requests into opened bundles, while buildCopies() and temporaryLeftovers()
// look at the working directory and the private TMPDIR. GoogleTest builds a new fixture for each
// test, so server and directories start fresh there, but runs looped inside one test share them
// and their requests and copies add up.
class CollectCommandTest : public CommandRunFixture {};

TEST_F(CollectCommandTest, GitHubActionsUploadsOneBundleAndPrintsTheBuild) {
  // The extra "other" key shows that a reply may carry fields besides "build" without disturbing
  // the printed address.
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
  // The decoded parameters above can't show the encoding, so the raw string is compared too: the
  // slashes of refs/heads/main must travel as %2F, and the order of the parameters is fixed.
  EXPECT_EQ(request.query,
            "submitter=octocat&org=acme&project=widgets&module=build&build=4711_2&sha=" +
                std::string(kSha) + "&ref=refs%2Fheads%2Fmain");
  EXPECT_EQ(request.header("Ostrevane-Api-Key"), std::optional<std::string>(kApiKey));
  EXPECT_EQ(request.headerCount("Ostrevane-Api-Key"), 1U);
  // Without an Expect header the client does not ask the server for a 100 Continue before it sends
  // the body.
  EXPECT_EQ(request.headerCount("Expect"), 0U);
  ASSERT_EQ(request.parts.size(), 1U);
  EXPECT_EQ(request.parts[0].name, "bundle");
  EXPECT_EQ(request.parts[0].fileName, "bundle.zip");
  EXPECT_EQ(request.parts[0].contentType, "application/octet-stream");

  // Nothing to collect in the working directory: ".meta" and an events member with the
  // collectors' timing events only, the event-file collector's last.
  ASSERT_EQ(sent[0].members.size(), 2U);
  EXPECT_EQ(sent[0].members[0].name, ".meta");
  // Must stop the test when empty, because back() below is undefined on an empty vector.
  ASSERT_FALSE(sent[0].events.empty());
  for (const data::DataEvent& event : sent[0].events) {
    EXPECT_EQ(event.type(), data::DataEventType::ostrevane());
  }
  EXPECT_EQ(*sent[0].events.back().attributes().find("ostrevane.category"), "collect");

  // The copy under ./build is the archive that was sent; TMPDIR is left as it was.
  const std::vector<std::filesystem::path> copies = buildCopies();
  ASSERT_EQ(copies.size(), 1U);
  // rfind with position 0 can match only at the start, so this is a "begins with" test.
  EXPECT_EQ(copies[0].filename().string().rfind("bb", 0), 0U);
  EXPECT_EQ(copies[0].extension(), ".zip");
  // Compared byte for byte with the uploaded part, so an archive built a second time with other
  // bytes would not pass.
  EXPECT_EQ(ostrevane::testing::readFile(copies[0]), request.parts[0].content);
  EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
}

TEST_F(CollectCommandTest, GitLabCiWithoutABranchSendsNoRef) {
  std::map<std::string, std::string> variables = gitLabRun();
  // run() erases a variable whose value is empty, so the program sees it as unset, not as an empty
  // string.
  variables["CI_COMMIT_BRANCH"] = "";  // removed: a tag pipeline
  ProcessResult result = run({"collect"}, variables);
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out, "Ostrevane CLI v.0.0.15 - GitLab CI\nCollecting events to " +
                            server.baseUrl() + " ... done\n");
  std::vector<Upload> sent = uploads();
  ASSERT_EQ(sent.size(), 1U);
  // The path group/sub/app is split at its first slash, leaving "sub/app" as the project.
  // gitLabRun() sets the job to "lint" and drops CI_PIPELINE_NAME, so "Build Pipeline" does not
  // come from either of them.
  EXPECT_EQ(sent[0].request.queryParameters, (std::vector<NameValue>{{"submitter", "alice"},
                                                                     {"org", "group"},
                                                                     {"project", "sub/app"},
                                                                     {"module", "Build Pipeline"},
                                                                     {"build", "00123_7"},
                                                                     {"sha", kSha}}));
  EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
}

TEST_F(CollectCommandTest, OptionsOverrideTheEnvironmentsDefaults) {
  // "--enabled" takes several words, up to the next option, and accepts "JUnit" although the
  // listed choice is "junit".
  ProcessResult result = run({"collect", "--enabled", "JUnit", "dart", "--org", "o", "--project",
                              "p", "--module", "m", "--build", "b", "--sha", "s", "--ref", "r"},
                             gitLabRun());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  std::vector<Upload> sent = uploads();
  ASSERT_EQ(sent.size(), 1U);
  // The submitter is not among the options passed here, so it still comes from the GitLab
  // variables; the other six values are replaced.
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
    // Empty for the refused port: a reply queued for a run that never reaches the server would
    // stay there for the next case.
    std::optional<ScriptedReply> reply;
    bool refused;
    std::string outcome;
  };
  // A refused connection has no HTTP status of its own and is printed as [503], in the same form
  // as a real 404. A 200 without "build" counts as done and prints no Build line.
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

TEST_F(CollectCommandTest, TheBuildAddressIsPrintedWithItsControlCharactersEscaped) {
  struct Case {
    std::string build;  // as JSON text
    std::string printed;
  };
  // The inputs are raw strings, so the backslash escapes reach the program as JSON and become
  // control characters only when it decodes the reply. Escaping then works on UTF-8 bytes: U+0085
  // is C2 85 and prints as %C2%85, while of an ESC sequence only the ESC byte changes, giving
  // %1B[2K.
  for (const Case& c : std::vector<Case>{
           // A second line in the CI log, here one that GitHub Actions would take as a command.
           {R"(https://x/a\n::warning::FAKE LINE)", "https://x/a%0A::warning::FAKE LINE"},
           {R"(https://x/a\r\u001b[2Kb\u0000c\u007f)", "https://x/a%0D%1B[2Kb%00c%7F"},
           {R"(https://x/\u0085\u009b31m)", "https://x/%C2%85%C2%9B31m"},
           // Text that is not control characters, "%" included, stays as it is.
           {R"(https://x/b%41\u00e9)", "https://x/b%41\u00e9"}}) {
    SCOPED_TRACE(c.printed);
    server.enqueue({.status = 200, .body = R"({"build":")" + c.build + R"("})"});
    ProcessResult result = run({"collect"}, gitHubRun());
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, "Ostrevane CLI v.0.0.15 - GitHub Action\nCollecting events to " +
                              server.baseUrl() + " ... done\nBuild: " + c.printed + "\n");
  }
}

// The progress line that the signal finds open is ended, once, as a failure would end it.
TEST_F(CollectCommandTest, ATerminationSignalDuringTheUploadRemovesTheTemporaryFiles) {
  struct Case {
    int signal;
    bool verbose;
  };
  for (const Case& c :
       std::vector<Case>{{SIGHUP, false}, {SIGINT, false}, {SIGTERM, false}, {SIGTERM, true}}) {
    SCOPED_TRACE(std::to_string(c.signal) + (c.verbose ? " verbose" : ""));
    // The service takes the request and never answers while the signal comes.
    const std::size_t before = server.requests().size();
    server.enqueue({.delay = std::chrono::seconds(60)});
    bool seenBundle = false;
    std::vector<std::string> words{"collect"};
    if (c.verbose) {
      words.insert(words.begin(), "--verbose");
    }
    ProcessResult result = run(words, gitHubRun(), std::nullopt, [&](int pid) {
      for (int i = 0; i < 2000 && server.requests().size() == before; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      for (const std::string& name : temporaryLeftovers()) {
        seenBundle = seenBundle || name.rfind("ostrevane-bundle", 0) == 0;
      }
      ::kill(pid, c.signal);
    });
    EXPECT_EQ(result.exitStatus, 128 + c.signal) << result.err;
    EXPECT_TRUE(seenBundle) << "the signal came while the bundle was being sent";
    EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
    if (c.verbose) {
      // The verbose lines ended the progress line before the signal came.
      ASSERT_FALSE(result.out.empty());
      EXPECT_EQ(result.out.back(), '\n');
      EXPECT_EQ(result.out.find("\n\n"), std::string::npos) << result.out;
    } else {
      EXPECT_EQ(result.out, "Ostrevane CLI v.0.0.15 - GitHub Action\nCollecting events to " +
                                server.baseUrl() + " ... \n");
    }
  }
}

// How many entries there are below `directory` whose names `wanted` accepts; entries that go
// away while they are counted are left out.
std::size_t entriesBelow(const std::filesystem::path& directory,
                         const std::function<bool(const std::string&)>& wanted) {
  std::size_t count = 0;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error)) {
    if (wanted(it->path().filename().string())) {
      ++count;
    }
  }
  return count;
}

// Whatever the collection is doing when the signal comes (writing a report's attachments on
// worker threads, writing the archive, waiting for the service), the call ends soon with
// 128 + N and leaves nothing in TMPDIR, not even a moment after it ended.
TEST_F(CollectCommandTest, ASignalAtAnyMomentOfTheCollectionRemovesEveryTemporaryFile) {
  // Many suites, each with its own output, which becomes an attachment of its own.
  {
    std::filesystem::create_directories(work() / "reports");
    std::ofstream report(work() / "reports" / "TEST-large.xml");
    report << "<testsuites name='all'>\n";
    const std::string output(40, 'o');
    for (int suite = 0; suite < 20000; ++suite) {
      report << "<testsuite name='s" << suite << "'><testcase name='c' classname='k" << suite
             << "' time='0.1'/><system-out>";
      for (int line = 0; line < 20; ++line) {
        report << output << ' ' << line << '\n';
      }
      report << "</system-out></testsuite>\n";
    }
    report << "</testsuites>\n";
  }
  // A plain file that takes a while to deflate, since nothing in it repeats.
  {
    std::mt19937_64 random(7);
    std::string bytes(std::size_t{64} << 20, '\0');
    for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
      const std::uint64_t word = random();
      std::memcpy(bytes.data() + at, &word, 8);
    }
    std::ofstream(work() / "noise.bin", std::ios::binary) << bytes;
    std::ofstream(work() / "ostrevane.json") << R"({"collect":{"files":{"include":["**/*.bin"]}}})";
  }
  const auto attachments = [&](std::size_t atLeast) {
    return [this, atLeast] {
      return entriesBelow(tmp(), [](const std::string& name) {
               return name.ends_with("-system-out.txt");
             }) >= atLeast;
    };
  };
  const auto attachmentsDirectory = [this] {
    return entriesBelow(tmp(), [](const std::string& name) {
             return name.starts_with("ostrevane-attachments");
           }) > 0;
  };
  // libzip writes the archive into a temporary file beside it and renames it at the end.
  const auto archiveBeingWritten = [this] {
    return entriesBelow(tmp(), [](const std::string& name) {
             return name.find(".zip.") != std::string::npos;
           }) > 0;
  };
  std::size_t requestsBefore = 0;
  const auto uploadWaiting = [&] { return server.requests().size() > requestsBefore; };
  // The service takes the request and never answers.
  server.setDefaultReply({.delay = std::chrono::seconds(60)});
  struct Moment {
    std::string name;
    std::string collector;
    std::function<bool()> reached;
    int signal;
  };
  for (const Moment& moment :
       std::vector<Moment>{{"start", "junit", attachmentsDirectory, SIGTERM},
                           {"first attachments", "junit", attachments(100), SIGINT},
                           {"more attachments", "junit", attachments(3000), SIGTERM},
                           {"most attachments", "junit", attachments(12000), SIGINT},
                           {"archive", "files", archiveBeingWritten, SIGTERM},
                           {"upload", "junit", uploadWaiting, SIGINT}}) {
    SCOPED_TRACE(moment.name);
    requestsBefore = server.requests().size();
    bool reached = false;
    std::chrono::steady_clock::time_point signalled;
    ProcessResult result =
        run({"collect", "--enabled", moment.collector}, gitHubRun(), std::nullopt, [&](int pid) {
          for (int i = 0; i < 20000 && !(reached = moment.reached()); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
          signalled = std::chrono::steady_clock::now();
          ::kill(pid, moment.signal);
        });
    const auto took = std::chrono::steady_clock::now() - signalled;
    EXPECT_EQ(result.exitStatus, 128 + moment.signal) << result.err;
    EXPECT_TRUE(reached);
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
    // A thread still writing at the end would have left its file by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
    clearTemporaries();
  }
}

// A configuration file over the limit ends the call before anything is read or collected: a
// file of 100 MB (holes, costing no disk) is refused by its size alone. One at the limit is used.
TEST_F(CollectCommandTest, AConfigurationFileOverTheLimitEndsTheCallAndSendsNothing) {
  { std::ofstream(work() / "ostrevane.json") << "{}"; }
  std::filesystem::resize_file(work() / "ostrevane.json", std::uintmax_t{100} << 20);
  ProcessResult refused = run({"collect"}, gitHubRun());
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            "Configuration file ./ostrevane.json too large: 104857600 bytes (limit 4194304)\n");
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(buildCopies().empty());
  EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});

  std::string atLimit = R"({"moduleId": "sized"})";
  atLimit.resize(std::size_t{4} << 20, ' ');
  std::ofstream(work() / "ostrevane.json", std::ios::trunc) << atLimit;
  ProcessResult read = run({"collect"}, gitHubRun());
  ASSERT_EQ(read.exitStatus, 0) << read.err;
  std::vector<Upload> sent = uploads();
  ASSERT_EQ(sent.size(), 1U);
  const auto& query = sent[0].request.queryParameters;
  EXPECT_NE(std::find(query.begin(), query.end(), NameValue{"module", "sized"}), query.end());
}

TEST_F(CollectCommandTest, MissingApiKeySendsNothing) {
  std::map<std::string, std::string> variables = gitHubRun();
  // baseVariables() supplies the key to every run; the empty value makes run() take it out again.
  variables["OSTREVANE_API_KEY"] = "";  // removed
  ProcessResult result = run({"collect"}, variables);
  // A missing key does not fail the CI step: the message stands where "done" would, on standard
  // output.
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out, "Ostrevane CLI v.0.0.15 - GitHub Action\nCollecting events to " +
                            server.baseUrl() + " ... env 'OSTREVANE_API_KEY' is required\n");
  EXPECT_TRUE(server.requests().empty());
  // Unlike a failed upload, which keeps its copy, a run without the key leaves none.
  EXPECT_TRUE(buildCopies().empty());
  EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
}

TEST_F(CollectCommandTest, OutsideCiTheMissingSubmitterEndsTheRunBeforeTheUpload) {
  ProcessResult result =
      run({"collect", "--org", "o", "--project", "p", "--module", "m", "--build", "b"}, {});
  EXPECT_EQ(result.exitStatus, 1);
  // Output stops after the banner: the "Collecting events to" line is not reached.
  EXPECT_EQ(result.out, "Ostrevane CLI v.0.0.15 - No API\n");
  EXPECT_EQ(result.err, "Could not detect CLI context\n");
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(buildCopies().empty());
  // The root had made its attachments directory; the failure does not leave it behind.
  EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
}

TEST_F(CollectCommandTest, UsageErrorsEndWithStatusTwoAndSendNothing) {
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"collect"}, {"collect", "--enabled", "jest"}, {"collect", "--bogus"}}) {
    ProcessResult result =
        run(words, words.size() == 1 ? std::map<std::string, std::string>{} : gitHubRun());
    EXPECT_EQ(result.exitStatus, 2) << words.back();
    EXPECT_NE(result.err.find("Usage: ostrevane collect"), std::string::npos) << result.err;
    EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
  }
  // The loop checks only the usage text, so this run pins the message, which names the rejected
  // word and lists the choices in order.
  ProcessResult jest = run({"collect", "--enabled", "jest"}, gitHubRun());
  EXPECT_NE(jest.err.find("invalid choice: jest. (choose from all, none, junit, dart, events, "
                          "files, githubAction)"),
            std::string::npos)
      << jest.err;
  // Covers all four runs above, as they share one server.
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace ostrevane::cli::testing

namespace ostrevane::cli::testing {
namespace {

TEST_F(CollectCommandTest, TheRootListsCollectSubmitTraceAndVersion) {
  ProcessResult result = run({"--help"}, {});
  EXPECT_EQ(result.exitStatus, 0);
  // Matched as one block, so a command added between these four or a changed column width fails
  // here. The descriptions line up two spaces after the longest names, "collect" and "version".
  EXPECT_NE(
      result.out.find("Commands:\n"
                      "  collect  Collects all events (e.g. test results, build tool events)\n"
                      "  submit   Collects various events\n"
                      "  trace    Traces execution of a command\n"
                      "  version  Returns application version\n"),
      std::string::npos)
      << result.out;
}

}  // namespace
}  // namespace ostrevane::cli::testing

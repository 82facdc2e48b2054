// `trace` run as a CI step around real child programs: the two build stages it uploads, the
// exit status it ends with, the streams it leaves to the child, and what it leaves behind.

#include <signal.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "cli/commands/collect_fixture.hpp"
#include "data/attributes/data_event_attribute_keys.hpp"

namespace ostrevane::cli::testing {
namespace {

using Keys = data::attributes::DataEventAttributeKeys;

// Adds one reader to the fixture. The tests here start the program through `run`, then compare its
// exit status and streams with what the loopback server recorded and with what is left on disk.
class TraceCommandTest : public CommandRunFixture {
 protected:
  // The one event of each upload.
  std::vector<data::DataEvent> stages() {
    // An upload with more or fewer than one event is reported without ending the loop, so its
    // events are still gathered. Two uploads of which one carries two events would give three
    // entries, and a caller's check for two then fails as well.
    std::vector<data::DataEvent> events;
    for (const Upload& upload : uploads()) {
      EXPECT_EQ(upload.events.size(), 1U);
      events.insert(events.end(), upload.events.begin(), upload.events.end());
    }
    return events;
  }
};

// `find` gives null for an absent key, which becomes the fallback. The default "(none)" keeps
// absence apart from a key that is present with an empty value, so one string comparison can check
// either.
std::string attributeOr(const data::DataEvent& event, std::string_view key,
                        std::string fallback = "(none)") {
  const std::string* value = event.attributes().find(key);
  return value != nullptr ? *value : fallback;
}

TEST_F(TraceCommandTest, EndsWithTheChildsStatusAfterUploadingBothStages) {
  struct Case {
    std::string script;
    int status;
    std::string completed;
  };
  // In the third case the shell sends itself SIGTERM, number 15, and trace has to end with 128 +
  // 15 = 143, the way a shell reports death by a signal. Three cases with two uploads each also
  // make up the six copies counted after the loop.
  for (const Case& c : std::vector<Case>{{"exit 0", 0, "successful"},
                                         {"exit 3", 3, "failed"},
                                         {"kill -TERM $$", 128 + 15, "failed"}}) {
    SCOPED_TRACE(c.script);
    // The server keeps its requests across the cases, so each case looks only past this mark. The
    // second case starts at 2 and examines the entries 2 and 3.
    const std::size_t before = server.requests().size();
    ProcessResult result =
        run({"trace", "--name", "unit tests", "--", "sh", "-c", c.script}, gitHubRun());
    EXPECT_EQ(result.exitStatus, c.status) << result.err;
    EXPECT_EQ(result.out, "Ostrevane CLI v.0.0.15 - GitHub Action\n");
    EXPECT_EQ(result.err, "");

    std::vector<Upload> sent = uploads();
    // This has to stop the test, since the code below indexes `before` and `before + 1` directly.
    ASSERT_EQ(sent.size(), before + 2);
    for (std::size_t i = before; i < sent.size(); ++i) {
      EXPECT_EQ(sent[i].request.path, "/v1/collect/bundle");
      EXPECT_EQ(sent[i].request.queryParameters.at(0), (NameValue{"submitter", "octocat"}));
      EXPECT_EQ(sent[i].request.header("Ostrevane-Api-Key"), std::optional<std::string>(kApiKey));
      expectBundle(sent[i], gitHubAttributes());
    }
    ASSERT_EQ(sent[before].events.size(), 1U);
    ASSERT_EQ(sent[before + 1].events.size(), 1U);
    const data::DataEvent& running = sent[before].events[0];
    const data::DataEvent& completed = sent[before + 1].events[0];

    EXPECT_EQ(running.type(), data::DataEventType::buildStage());
    EXPECT_EQ(running.status(), data::DataEventStatus::running);
    EXPECT_EQ(attributeOr(running, "buildStage.name"), "unit tests");
    EXPECT_EQ(attributeOr(running, "buildStage.category"), "command");
    EXPECT_EQ(attributeOr(running, "event.relatedTo"), "build: unit-tests");
    // The running stage carries no completion time at all, yet its duration is present and zero.
    EXPECT_EQ(attributeOr(running, "buildStage.completedAt"), "(none)");
    EXPECT_EQ(attributeOr(running, "event.duration"), "0");
    // Attributes are held as text, so the numeric timestamp is turned into text for the
    // comparison.
    EXPECT_EQ(std::to_string(running.timestamp()), attributeOr(running, "buildStage.startedAt"));

    EXPECT_EQ(std::string(data::nameOf(completed.status())), c.completed);
    // The second upload is a new event with an id of its own, not a resend of the first. What the
    // two have in common here is the stage name and the related build.
    EXPECT_NE(completed.id(), running.id());
    EXPECT_EQ(attributeOr(completed, "buildStage.name"), "unit tests");
    EXPECT_EQ(attributeOr(completed, "event.relatedTo"), "build: unit-tests");
    // The key decides the result type: the start converts to a plain integer, while the completion
    // time comes as an optional, since a running stage has none.
    const std::int64_t startedAt = data::attribute(completed, Keys::BUILD_STAGE_STARTED_AT);
    const std::int64_t completedAt = *data::attribute(completed, Keys::BUILD_STAGE_COMPLETED_AT);
    EXPECT_EQ(completed.timestamp(), startedAt);
    // The order to keep is running timestamp <= start <= completion. Equal values are allowed
    // because a command as short as `exit 0` can finish within one clock step.
    EXPECT_GE(startedAt, running.timestamp());
    EXPECT_GE(completedAt, startedAt);
    // The duration must come from the same two readings that are uploaded: a start of 1000 and a
    // completion of 1250 require exactly 250.
    EXPECT_EQ(data::attribute(completed, Keys::DURATION), completedAt - startedAt);

    // The attachments directory is removed although the call ended inside trace.
    EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
  }
  // Every upload kept its copy under ./build.
  EXPECT_EQ(buildCopies().size(), 6U);
}

TEST_F(TraceCommandTest, TheChildKeepsItsOwnStreamsAndArguments) {
  // The words after "--" reach the program unchanged, options of its own included.
  ProcessResult result = run({"trace", "--name", "t", "--", "sh", "-c",
                              "echo out \"$1\"; echo err \"$2\" >&2", "sh", "-k", "a  b"},
                             gitLabRun());
  // With `sh -c`, the first word after the script becomes $0. So "sh" is $0, "-k" is $1 and "a  b"
  // is $2, and the script prints the last two on different streams.
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  // The banner comes first, before anything the child writes.
  EXPECT_EQ(result.out, "Ostrevane CLI v.0.0.15 - GitLab CI\nout -k\n");
  // The two spaces inside the argument must survive. They would shrink to one if the words were
  // joined into a command line and split again on the way to the program.
  EXPECT_EQ(result.err, "err a  b\n");
  std::vector<Upload> sent = uploads();
  ASSERT_EQ(sent.size(), 2U);
  // The context also decides the related name: this GitLab run gives "Build Pipeline: lint", where
  // the GitHub run above gives "build: unit-tests".
  for (const Upload& upload : sent) {
    expectBundle(upload, gitLabAttributes());
    ASSERT_EQ(upload.events.size(), 1U);
    EXPECT_EQ(attributeOr(upload.events[0], "event.relatedTo"), "Build Pipeline: lint");
  }
}

// Waits up to some seconds for `path` to exist.
void waitForFile(const std::filesystem::path& path) {
  // Gives up after 2000 pauses of 5 ms, about ten seconds, without reporting it. The caller then
  // goes on, and its own checks have to show that the file never came.
  for (int i = 0; i < 2000 && !std::filesystem::exists(path); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// The sockets that process `pid` holds open.
std::size_t socketsOf(int pid) {
  std::size_t count = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path(), error).string().starts_with("socket:")) {
      ++count;
    }
  }
  return count;
}

TEST_F(TraceCommandTest, TheChildInheritsNoSocketOfTheUploadsNorOfGitHub) {
  // With a GitHub token the run is read before the command starts, and that call's connection
  // stays open for further calls while the command runs.
  LoopbackServer github;
  github.enqueue({.body = ostrevane::testing::readFile(
                      ostrevane::testing::fixture("github/workflow_run.json"))});
  std::ofstream(work() / "ostrevane.json") << R"({"collect":{"githubAction":{"enabled":true}}})";
  std::map<std::string, std::string> variables = gitHubRun();
  variables["GITHUB_API_URL"] = github.baseUrl();
  variables["GITHUB_REPOSITORY"] = "acme/shop";
  variables["GITHUB_RUN_ID"] = "42";
  variables["OSTREVANE_GITHUB_TOKEN"] = "ghs_Token0123456789abcdefABCDEF0123456789";
  // The command lists its descriptors, says so, and waits to be let go.
  const std::filesystem::path listed = work() / "listed";
  const std::filesystem::path go = work() / "go";
  std::size_t socketsWhileRunning = 0;
  ProcessResult result =
      run({"trace", "--name", "t", "--", "sh", "-c",
           "for f in /proc/self/fd/*; do echo \"${f##*/}\"; done; : > \"$0\"; i=0; "
           "while [ ! -e \"$1\" ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done",
           listed.string(), go.string()},
          variables, std::nullopt, [&](int tracePid) {
            waitForFile(listed);
            socketsWhileRunning = socketsOf(tracePid);
            std::ofstream{go};
          });
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  // The runner passes only the three standard streams; the shell's own listing of its
  // directory may add one more while it reads it.
  std::istringstream shown(result.out.substr(result.out.find('\n') + 1));
  for (std::string fd; std::getline(shown, fd);) {
    EXPECT_LE(std::stoi(fd), 3) << result.out;
  }
  // The GitHub call's connection was open while the command ran; each upload had a connection
  // of its own, closed after it.
  EXPECT_GE(socketsWhileRunning, 1U);
  EXPECT_EQ(github.requests().size(), 1U);
  const std::vector<RecordedRequest> requests = server.requests();
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_NE(requests[1].remotePort, requests[0].remotePort);
}

TEST_F(TraceCommandTest, FailedUploadsNeverStopTheCommand) {
  struct Case {
    std::string name;
    // No reply means that the case uses a port that refuses connections instead of the loopback
    // server.
    std::optional<ScriptedReply> reply;
    // Not an expected text: only whether it is empty counts. A non-empty value asks for two lines
    // on standard error, whatever they say.
    std::string err;
  };
  // A refused port and a 404 are failure results, which trace keeps quiet about; a 200 reply
  // that is no JSON raises an error, which is reported on standard error.
  for (const Case& c : std::vector<Case>{
           {"refused port", std::nullopt, ""},
           {"404", ScriptedReply{.status = 404, .body = ""}, ""},
           {"200 without JSON", ScriptedReply{.status = 200, .body = "<html>"}, "x"}}) {
    SCOPED_TRACE(c.name);
    if (c.reply) {
      server.setDefaultReply(*c.reply);
    }
    const std::string base = c.reply ? server.baseUrl() : refusedBaseUrl();
    const std::filesystem::path marker =
        work() / ("ran-" + std::to_string(server.requests().size()));
    ProcessResult result =
        run({"trace", "--name", "t", "--", "sh", "-c", "touch \"$0\"; exit 4", marker.string()},
            gitHubRun(), base);
    // The command's 4 differs from the 1 and 2 that trace uses for its own errors elsewhere in
    // these tests, so it can only have come from the command.
    EXPECT_EQ(result.exitStatus, 4) << result.err;
    EXPECT_TRUE(std::filesystem::exists(marker));
    EXPECT_EQ(result.out, "Ostrevane CLI v.0.0.15 - GitHub Action\n");
    if (c.err.empty()) {
      EXPECT_EQ(result.err, "");
    } else {
      // One line per upload.
      EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 2) << result.err;
    }
    EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
  }
}

TEST_F(TraceCommandTest, AProgramThatCannotStartEndsAsAFailedStageAndStatusOne) {
  ProcessResult result =
      run({"trace", "--name", "t", "--", "no-such-program-here", "x"}, gitHubRun());
  // The running stage is already uploaded when the start fails, so trace still has to send a
  // closing stage. Otherwise the service would keep a stage that never ends.
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_NE(result.err.find("no-such-program-here"), std::string::npos) << result.err;
  const std::vector<data::DataEvent> sent = stages();
  // Guards the indexing of both stages below.
  ASSERT_EQ(sent.size(), 2U);
  EXPECT_EQ(sent[0].status(), data::DataEventStatus::running);
  EXPECT_EQ(sent[1].status(), data::DataEventStatus::failed);
  EXPECT_TRUE(data::attribute(sent[1], Keys::BUILD_STAGE_COMPLETED_AT).has_value());
  EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
}

TEST_F(TraceCommandTest, UsageErrorsStartAndUploadNothing) {
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"trace", "--name", "t"},                   // no command words
           {"trace", "--name", "t", "--"},             // still none
           {"trace", "--", "true"},                    // no --name
           {"trace", "--name", "t", "make", "-k"}}) {  // -k without "--" is an option of trace
    ProcessResult result = run(words, gitHubRun());
    // Wrong words end with 2, unlike the 1 for a program that cannot start or a missing CI
    // context.
    EXPECT_EQ(result.exitStatus, 2) << words.back();
    EXPECT_NE(result.err.find("Usage: ostrevane trace"), std::string::npos) << result.err;
    // The root had made its attachments directory before trace's words were settled.
    EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
  }
  // Requests add up over the loop, so one check after it covers all four word lists.
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(TraceCommandTest, ASignalGoesToTheCommandWhoseEndIsUploadedBeforeTheCallEnds) {
  struct Signal {
    int number;
    std::string name;
  };
  for (const Signal& signal :
       std::vector<Signal>{{SIGHUP, "HUP"}, {SIGINT, "INT"}, {SIGTERM, "TERM"}}) {
    SCOPED_TRACE(signal.name);
    const std::size_t before = server.requests().size();
    // Each signal has its own file, so one written in an earlier case cannot satisfy a later one.
    // The script receives this path as $0.
    const std::filesystem::path got = work() / ("got-" + signal.name);
    // The command tells which signal it got and then ends well; left alone, it would end with
    // status 9 after some seconds.
    const std::string script =
        "for s in HUP INT TERM; do trap \"echo $s > '$0'; exit 0\" $s; done; : > \"$0.ready\"; "
        "i=0; while [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done; exit 9";
    ProcessResult result = run({"trace", "--name", "t", "--", "sh", "-c", script, got.string()},
                               gitHubRun(), std::nullopt, [&](int pid) {
                                 // The script creates the ".ready" file only after setting its
                                 // three traps. A signal sent earlier could meet the default
                                 // action and kill the shell before it could record anything.
                                 waitForFile(got.string() + ".ready");
                                 ::kill(pid, signal.number);
                               });
    // The call reports the signal although the command exits with 0 from its trap: 129 for SIGHUP,
    // 130 for SIGINT and 143 for SIGTERM.
    EXPECT_EQ(result.exitStatus, 128 + signal.number) << result.err;
    EXPECT_EQ(result.err, "");
    // The recorded name shows that the command got the same signal as was sent, not a fixed
    // substitute such as SIGTERM.
    EXPECT_EQ(ostrevane::testing::readFile(got), signal.name + "\n");
    std::vector<Upload> sent = uploads();
    ASSERT_EQ(sent.size(), before + 2);
    ASSERT_EQ(sent[before + 1].events.size(), 1U);
    // The stage has the command's own outcome.
    const data::DataEvent& completed = sent[before + 1].events[0];
    // The uploaded status and the exit status part here: the trap's `exit 0` makes the stage
    // successful while the call itself ends with, for example, 143.
    EXPECT_EQ(completed.status(), data::DataEventStatus::successful);
    EXPECT_TRUE(data::attribute(completed, Keys::BUILD_STAGE_COMPLETED_AT).has_value());
    EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
  }
}

TEST_F(TraceCommandTest, ASignalBeforeTheCommandStartsKeepsItFromStarting) {
  const std::filesystem::path marker = work() / "ran";
  // The signal comes while the first upload waits for its answer.
  server.enqueue({.delay = std::chrono::milliseconds(500)});
  ProcessResult result = run({"trace", "--name", "t", "--", "touch", marker.string()}, gitHubRun(),
                             std::nullopt, [&](int pid) {
                               // Waiting for a recorded request, not for a fixed time, makes sure
                               // that the first upload has begun. The 5 ms polling step is small
                               // against the 500 ms delay of the answer, so the signal arrives
                               // within it.
                               for (int i = 0; i < 2000 && server.requests().empty(); ++i) {
                                 std::this_thread::sleep_for(std::chrono::milliseconds(5));
                               }
                               ::kill(pid, SIGTERM);
                             });
  EXPECT_EQ(result.exitStatus, 128 + SIGTERM) << result.err;
  EXPECT_FALSE(std::filesystem::exists(marker));
  const std::vector<data::DataEvent> sent = stages();
  ASSERT_EQ(sent.size(), 2U);
  EXPECT_EQ(sent[0].status(), data::DataEventStatus::running);
  // Nothing ran, so there is no outcome of a command to report. The stage already uploaded as
  // running is closed as failed, with a completion time.
  EXPECT_EQ(sent[1].status(), data::DataEventStatus::failed);
  EXPECT_TRUE(data::attribute(sent[1], Keys::BUILD_STAGE_COMPLETED_AT).has_value());
  EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
}

// A CI runner kills a cancelled job some seconds after its first signal. Whichever upload the
// signal finds waiting on a service that never answers, the call ends well before that (the
// bound is only there to catch the old wait of 18 s), with the stage sent, the upload that was
// given up reported, and nothing left in TMPDIR.
// A callback for `run` that sends SIGTERM to the call once `ready` holds (or after some 10 s),
// noting in `signalled` when it did.
std::function<void(int)> terminateWhen(std::function<bool()> ready,
                                       std::chrono::steady_clock::time_point& signalled) {
  return [ready = std::move(ready), &signalled](int pid) {
    for (int i = 0; i < 2000 && !ready(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    signalled = std::chrono::steady_clock::now();
    ::kill(pid, SIGTERM);
  };
}

TEST_F(TraceCommandTest, ASignalWhileAnUploadHangsEndsTheCallWithinSeconds) {
  struct Case {
    std::string name;
    // The requests answered at once before the service stops answering.
    std::size_t answered;
    bool commandRuns;
    data::DataEventStatus ending;
  };
  for (const Case& c :
       std::vector<Case>{{"running stage", 0, false, data::DataEventStatus::failed},
                         {"completed stage", 1, true, data::DataEventStatus::successful}}) {
    SCOPED_TRACE(c.name);
    const std::size_t before = server.requests().size();
    server.setDefaultReply({.delay = std::chrono::seconds(60)});
    for (std::size_t i = 0; i < c.answered; ++i) {
      server.enqueue({});
    }
    const std::filesystem::path marker = work() / ("ran-" + std::to_string(before));
    std::chrono::steady_clock::time_point signalled;
    ProcessResult result = run(
        {"trace", "--name", "t", "--", "touch", marker.string()}, gitHubRun(), std::nullopt,
        terminateWhen([&] { return server.requests().size() > before + c.answered; }, signalled));
    const auto took = std::chrono::steady_clock::now() - signalled;

    EXPECT_EQ(result.exitStatus, 128 + SIGTERM) << result.err;
    // The completed stage's 3 s, and no more: not 3 s twice over.
    EXPECT_LT(took, std::chrono::milliseconds(4500));
    EXPECT_EQ(result.out, "Ostrevane CLI v.0.0.15 - GitHub Action\n");
    EXPECT_EQ(std::filesystem::exists(marker), c.commandRuns);
    EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
    // One line for each upload that was given up on.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 2 - c.answered) << result.err;
    std::vector<Upload> sent = uploads();
    ASSERT_EQ(sent.size(), before + 2);
    ASSERT_EQ(sent[before + 1].events.size(), 1U);
    EXPECT_EQ(sent[before + 1].events[0].status(), c.ending);
  }
}

// The completed stage's time after a signal counts from the start of its upload: a command that
// takes longer than that to end after the signal still has its end uploaded, and the call ends
// only then.
TEST_F(TraceCommandTest, ACommandSlowToEndAfterTheSignalStillHasItsEndUploaded) {
  const std::filesystem::path ready = work() / "ready";
  // Ends some 4 s after its signal; left alone, after some 30 s with status 9.
  const std::string script =
      "trap 'sleep 4; exit 0' TERM; : > \"$0\"; i=0; while [ $i -lt 3000 ]; do sleep 0.01; "
      "i=$((i+1)); done; exit 9";
  // The first upload is answered at once, the second after a while, still within the 3 s.
  server.enqueue({});
  server.enqueue({.delay = std::chrono::seconds(1)});
  std::chrono::steady_clock::time_point signalled;
  ProcessResult result =
      run({"trace", "--name", "t", "--", "sh", "-c", script, ready.string()}, gitHubRun(),
          std::nullopt, terminateWhen([&] { return std::filesystem::exists(ready); }, signalled));
  const auto took = std::chrono::steady_clock::now() - signalled;

  EXPECT_EQ(result.exitStatus, 128 + SIGTERM) << result.err;
  EXPECT_GE(took, std::chrono::seconds(4));
  // No upload was given up on.
  EXPECT_EQ(result.err, "");
  const std::vector<data::DataEvent> sent = stages();
  ASSERT_EQ(sent.size(), 2U);
  EXPECT_EQ(sent[1].status(), data::DataEventStatus::successful);
  EXPECT_TRUE(data::attribute(sent[1], Keys::BUILD_STAGE_COMPLETED_AT).has_value());
  EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
}

// With a GitHub token and every identity option given, the submitter is the first thing asked
// of GitHub. A signal while GitHub says nothing ends the call at once: nothing was reported
// yet, and the command never starts.
TEST_F(TraceCommandTest, ASignalWhileGitHubHangsEndsTheCallAtOnce) {
  LoopbackServer github;
  github.setDefaultReply({.delay = std::chrono::seconds(60)});
  std::ofstream(work() / "ostrevane.json") << R"({"collect":{"githubAction":{"enabled":true}}})";
  std::map<std::string, std::string> variables = gitHubRun();
  variables["GITHUB_API_URL"] = github.baseUrl();
  variables["OSTREVANE_GITHUB_TOKEN"] = "ghs_Token0123456789abcdefABCDEF0123456789";
  const std::filesystem::path marker = work() / "ran";
  std::chrono::steady_clock::time_point signalled;
  ProcessResult result =
      run({"trace", "--name", "t", "--org", "o", "--project", "p", "--module", "m", "--build", "b",
           "--sha", kSha, "--ref", "refs/heads/main", "--", "touch", marker.string()},
          variables, std::nullopt,
          terminateWhen([&] { return !github.requests().empty(); }, signalled));
  const auto took = std::chrono::steady_clock::now() - signalled;

  EXPECT_EQ(result.exitStatus, 128 + SIGTERM) << result.err;
  EXPECT_LT(took, std::chrono::seconds(8));
  EXPECT_EQ(github.requests().size(), 1U);
  EXPECT_TRUE(server.requests().empty());
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
}

// A second signal does not wait for a command that takes its time over the first: the call ends
// at once, its temporary files removed, and leaves the command to whoever sent the signals.
TEST_F(TraceCommandTest, ASecondSignalEndsTheCallAtOnce) {
  const std::filesystem::path pid = work() / "pid";
  // Notes each signal and goes on; left alone it ends after some 30 s.
  const std::string script =
      "trap 'echo TERM >> \"$0.got\"' TERM; echo $$ > \"$0.tmp\"; mv \"$0.tmp\" \"$0\"; "
      "exec >/dev/null 2>&1; i=0; while [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done";
  std::chrono::steady_clock::time_point secondSent;
  ProcessResult result = run({"trace", "--name", "t", "--", "sh", "-c", script, pid.string()},
                             gitHubRun(), std::nullopt, [&](int tracePid) {
                               waitForFile(pid);
                               ::kill(tracePid, SIGTERM);
                               waitForFile(pid.string() + ".got");
                               secondSent = std::chrono::steady_clock::now();
                               ::kill(tracePid, SIGTERM);
                             });
  const auto took = std::chrono::steady_clock::now() - secondSent;
  const int command = std::stoi(ostrevane::testing::readFile(pid));
  ::kill(command, SIGKILL);

  EXPECT_EQ(result.exitStatus, 128 + SIGTERM) << result.err;
  EXPECT_LT(took, std::chrono::seconds(8));
  EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
  EXPECT_EQ(uploads().size(), 1U) << "the command had not ended";
}

TEST_F(TraceCommandTest, ErrorsBeforeTheFirstUploadStartNothing) {
  std::map<std::string, std::string> noJobName = gitHubRun();
  noJobName["OSTREVANE_GITHUB_JOB_NAME"] = "";  // removed
  const std::filesystem::path marker = work() / "ran";
  struct Case {
    std::map<std::string, std::string> variables;
    // The second case has no CI variables but names organisation, project, module and build by
    // option, which leaves the undetected context as the error to report.
    std::vector<std::string> identity;
    std::string err;
  };
  for (const Case& c :
       std::vector<Case>{{noJobName, {}, "env 'OSTREVANE_GITHUB_JOB_NAME' is required\n"},
                         {{},
                          {"--org", "o", "--project", "p", "--module", "m", "--build", "b"},
                          "Could not detect CLI context\n"}}) {
    std::vector<std::string> words{"trace", "--name", "t"};
    // These options must come before "--", as the words after it belong to the command.
    words.insert(words.end(), c.identity.begin(), c.identity.end());
    words.insert(words.end(), {"--", "touch", marker.string()});
    ProcessResult result = run(words, c.variables);
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    // Compares all of standard error, so neither a usage text nor a second message may go with the
    // error.
    EXPECT_EQ(result.err, c.err);
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
  }
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace ostrevane::cli::testing

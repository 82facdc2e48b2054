// `submit` run as a CI step: the events its subcommands add, the command event after each
// occurrence, the one upload in its after-hook, and how the call ends when something is wrong.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "adapter/regular_file.hpp"
#include "cli/commands/collect_fixture.hpp"
#include "support/proc_files.hpp"

namespace ostrevane::cli::testing {
namespace {

// An event as "type status: key=value ..." in attribute order, without the CI context's
// attribute groups and the clock's times (checked apart).
std::string describe(const data::DataEvent& event) {
  std::string text =
      std::string(event.type().value()) + " " + std::string(data::nameOf(event.status())) + ":";
  for (const auto& [key, value] : event.attributes()) {
    const bool context = key.rfind("git.", 0) == 0 || key.rfind("source.", 0) == 0;
    const bool time =
        key == "event.duration" || (key.size() > 2 && key.compare(key.size() - 2, 2, "At") == 0);
    if (!context && !time) {
      text += " " + key + "=" + value;
    }
  }
  return text;
}

std::vector<std::string> describe(const std::vector<data::DataEvent>& events) {
  std::vector<std::string> described;
  for (const data::DataEvent& event : events) {
    described.push_back(describe(event));
  }
  return described;
}

std::string command(const std::string& details) {
  return "ostrevane successful: ostrevane.category=command ostrevane.details=" + details;
}

class SubmitCommandTest : public CommandRunFixture {
 protected:
  void writeFile(const std::filesystem::path& relative, const std::string& bytes) {
    const std::filesystem::path path = work() / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // The events of the one upload the call made.
  std::vector<data::DataEvent> uploadedEvents() {
    std::vector<Upload> sent = uploads();
    EXPECT_EQ(sent.size(), 1U);
    return sent.empty() ? std::vector<data::DataEvent>{} : sent[0].events;
  }
};

TEST_F(SubmitCommandTest, EverySubcommandAddsItsEventsThenItsCommandEvent) {
  server.enqueue({.status = 200, .body = R"({"build":"https://app.example/builds/7"})"});
  writeFile("report.html", "<p>report</p>");
  writeFile("docs/b.md", "b\r\nline two\r\n");
  writeFile("a.md", "a");
  writeFile("node_modules/x.md", "excluded");
  ProcessResult result = run({"submit",
                              "alert",
                              "--type",
                              "warning",
                              "--text",
                              "slow\\nsuite",
                              "build-stage",
                              "--name",
                              "compile",
                              "--status",
                              "running",
                              "--parent",
                              "build",
                              "--message",
                              "m",
                              "--url",
                              "https://ci.test/1",
                              "file",
                              "--name",
                              "report",
                              "--path",
                              "report.html",
                              "--content-type",
                              "text/html",
                              "link",
                              "--label",
                              "docs",
                              "--url",
                              "https://docs.test/a",
                              "metric",
                              "--name",
                              "coverage",
                              "--value",
                              "81",
                              "note",
                              "--title",
                              "Release",
                              "--content",
                              "",
                              "notes",
                              "--exclude",
                              "**/node_modules"},
                             gitHubRun());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out,
            "Ostrevane CLI v.0.0.15 - GitHub Action\n"
            "Collecting events to " +
                server.baseUrl() +
                " ... done\n"
                "Build: https://app.example/builds/7\n");
  EXPECT_EQ(result.err, "");

  std::vector<Upload> sent = uploads();
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_EQ(sent[0].request.queryParameters, (std::vector<NameValue>{{"submitter", "octocat"},
                                                                     {"org", "acme"},
                                                                     {"project", "widgets"},
                                                                     {"module", "build"},
                                                                     {"build", "4711_2"},
                                                                     {"sha", kSha},
                                                                     {"ref", "refs/heads/main"}}));
  expectBundle(sent[0], gitHubAttributes());
  EXPECT_EQ(
      describe(sent[0].events),
      (std::vector<std::string>{
          "alert successful: alert.severity=warning alert.text=slow\nsuite",
          command("ostrevane submit alert --type=warning --text=slow\nsuite"),
          "build-stage running: event.relatedTo=build buildStage.name=compile "
          "buildStage.category=phase buildStage.message=m buildStage.url=https://ci.test/1",
          command("ostrevane submit build-stage --name=compile --status=running "
                  "--type=phase --url=https://ci.test/1 --parent=build --message=m"),
          "file successful: file.name=report file.path=report.html "
          "file.contentType=text/html file.category=event",
          command("ostrevane submit file --name=report --path=report.html "
                  "--content-type=text/html"),
          "link successful: link.label=docs link.url=https://docs.test/a",
          command("ostrevane submit link --label=docs --group=null --url=https://docs.test/a"),
          "metric successful: metric.name=coverage metric.value=81.0",
          command("ostrevane submit metric --name=coverage --value=81.0"),
          "note successful: note.title=Release note.content=",
          command("ostrevane submit note --content= --title=Release"),
          // In path order, whatever the directory; line ends as stored.
          "note successful: note.title=Note note.content=a",
          "note successful: note.title=Note note.content=b\r\nline two\r\n",
          command("ostrevane submit notes --include=[**/*.md] --exclude=[**/node_modules]"),
      }));

  // The times: each command event spans its subcommand's run; the stage completes even when
  // it is running.
  const std::vector<data::DataEvent>& events = sent[0].events;
  const data::DataEvent& stage = events[2];
  const std::string& startedAt = *stage.attributes().find("buildStage.startedAt");
  const std::string& completedAt = *stage.attributes().find("buildStage.completedAt");
  EXPECT_LE(stage.timestamp(), std::stoll(startedAt));
  EXPECT_LE(std::stoll(startedAt), std::stoll(completedAt));
  EXPECT_EQ(*stage.attributes().find("event.duration"),
            std::to_string(std::stoll(completedAt) - std::stoll(startedAt)));
  const data::DataEvent& stageCommand = events[3];
  EXPECT_EQ(stageCommand.timestamp(),
            std::stoll(*stageCommand.attributes().find("ostrevane.completedAt")));
  EXPECT_LE(std::stoll(*stageCommand.attributes().find("ostrevane.startedAt")), stage.timestamp());

  // The file is copied into the bundle; no attachments travel with submit.
  ASSERT_EQ(sent[0].members.size(), 3U);
  const ArchiveEntry& copy =
      sent[0].members[1].content == sent[0].eventsText ? sent[0].members[2] : sent[0].members[1];
  EXPECT_EQ(copy.content, "<p>report</p>");
  for (const data::DataEvent& event : events) {
    EXPECT_FALSE(event.attachments().has_value()) << describe(event);
  }
  EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
}

TEST_F(SubmitCommandTest, ARepeatedSubcommandRunsWithEachOccurrencesOwnValues) {
  ProcessResult result =
      run({"submit",         "--module", "web",     "link", "--label", "a",         "--url",
           "https://a.test", "--group",  "g",       "link", "--label", "b",         "--url",
           "https://b.test", "metric",   "--name",  "a",    "--value", "1",         "metric",
           "--name",         "b",        "--value", "1e7",  "notes",   "--include", "*.txt",
           "docs/**"},
          gitLabRun());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  std::vector<Upload> sent = uploads();
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_EQ(sent[0].request.queryParameters.at(3), (NameValue{"module", "web"}));
  expectBundle(sent[0], gitLabAttributes());
  EXPECT_EQ(describe(sent[0].events),
            (std::vector<std::string>{
                "link successful: link.label=a link.url=https://a.test link.group=g",
                command("ostrevane submit link --label=a --group=g --url=https://a.test"),
                "link successful: link.label=b link.url=https://b.test",
                command("ostrevane submit link --label=b --group=null --url=https://b.test"),
                "metric successful: metric.name=a metric.value=1.0",
                command("ostrevane submit metric --name=a --value=1.0"),
                "metric successful: metric.name=b metric.value=1.0E+7",
                command("ostrevane submit metric --name=b --value=1.0E7"),
                command("ostrevane submit notes --include=[*.txt, docs/**] --exclude=[]"),
            }));
  std::set<std::string> ids;
  for (const data::DataEvent& event : sent[0].events) {
    ids.insert(event.id().toString());
  }
  EXPECT_EQ(ids.size(), sent[0].events.size());
}

TEST_F(SubmitCommandTest, NotesHoldTheWholeFileAsUtf8) {
  writeFile("bom.md", "\xEF\xBB\xBFtitle\n");
  writeFile("bad.md", "caf\xE9\n");
  writeFile("empty.md", "");
  ProcessResult result = run({"submit", "notes", "notes", "--include", "**/empty.md"}, gitHubRun());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(describe(uploadedEvents()),
            (std::vector<std::string>{
                "note successful: note.title=Note note.content=caf\xEF\xBF\xBD\n",
                "note successful: note.title=Note note.content=\xEF\xBB\xBFtitle\n",
                "note successful: note.title=Note note.content=",
                command("ostrevane submit notes --include=[**/*.md] --exclude=[]"),
                "note successful: note.title=Note note.content=",
                command("ostrevane submit notes --include=[**/empty.md] --exclude=[]"),
            }));
}

TEST_F(SubmitCommandTest, UsageErrorsEndWithStatusTwoAndUploadNothing) {
  struct Case {
    std::vector<std::string> words;
    std::string usage;  // the command whose usage is shown
    std::string message;
    bool banner;  // whether submit ran before the error
  };
  const std::vector<Case> cases{
      {{"submit"}, "Usage: ostrevane submit", "Commands:", false},
      {{"submit", "note", "--title", "a", "--content", "x", "alert", "--type", "note"},
       "Usage: ostrevane submit alert",
       "missing option --text",
       true},
      {{"submit", "alert", "--type", "Note", "--text", "x"},
       "Usage: ostrevane submit alert",
       "invalid choice: Note. (choose from note, tip, important, warning, caution)",
       true},
      {{"submit", "build-stage", "--name", "c", "--status", "done", "--status", "failed"},
       "Usage: ostrevane submit build-stage",
       "invalid choice: done. (choose from running, successful, failed, skipped, cancelled, "
       "unknown)",
       true},
      {{"submit", "build-stage", "--name", "c", "--status", "failed", "--type", "Phase"},
       "Usage: ostrevane submit build-stage",
       "invalid choice: Phase. (choose from build, phase, step, command)",
       true},
      {{"submit", "metric", "--name", "a", "--value", "1,5"},
       "Usage: ostrevane submit metric",
       "1,5 is not a valid floating point value",
       true},
      {{"submit", "link", "--label", "a", "--url", "https://h:99999999999/"},
       "Usage: ostrevane submit link",
       "Invalid authority: h:99999999999",
       true},
      {{"submit", "file", "--name", "r", "--path", "p"},
       "Usage: ostrevane submit file",
       "missing option --content-type",
       true},
      {{"submit", "note", "--title", "a", "--content", "x", "gauge"},
       "Usage: ostrevane submit note",
       "gauge",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.back());
    ProcessResult result = run(c.words, gitHubRun());
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.out, c.banner ? "Ostrevane CLI v.0.0.15 - GitHub Action\n" : "");
    EXPECT_NE(result.err.find(c.usage), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(buildCopies().empty());
}

TEST_F(SubmitCommandTest, ErrorsEndWithStatusOneAndUploadNothing) {
  struct Case {
    std::string name;
    std::vector<std::string> words;
    std::map<std::string, std::string> variables;
    std::string out;
    std::string err;
  };
  const std::string banner = "Ostrevane CLI v.0.0.15 - GitHub Action\n";
  const std::vector<Case> cases{
      {"outside CI",
       {"submit", "--org", "o", "--project", "p", "--module", "m", "--build", "b", "note",
        "--title", "t", "--content", "c"},
       {},
       "Ostrevane CLI v.0.0.15 - No API\n",
       "Could not detect CLI context\n"},
      {"a file that does not exist",
       {"submit", "file", "--name", "r", "--path", "missing.txt", "--content-type", "text/plain"},
       gitHubRun(),
       banner + "Collecting events to " + server.baseUrl() + " ... \n",
       "missing.txt"},
      {"a metric that is not finite",
       {"submit", "metric", "--name", "a", "--value", "-Infinity"},
       gitHubRun(),
       banner,
       "Character I is neither a decimal digit number, decimal point, nor \"e\" notation "
       "exponential mark.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcessResult result = run(c.words, c.variables);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, c.out);
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
  }
  EXPECT_TRUE(server.requests().empty());
}

// A path that names no regular file fails as a missing one does: status 1, the path and the
// reason printed, nothing sent, no temporary file left; a FIFO without a writer is not waited on.
// An empty path names no file (not the working directory), and is printed as given.
TEST_F(SubmitCommandTest, APathThatIsNoRegularFileFailsLikeAMissingOne) {
  std::filesystem::create_directory(work() / "reports");
  ASSERT_EQ(::mkfifo((work() / "pipe").c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string err;
  };
  const std::vector<Case> cases{
      {"missing.txt",
       "cannot open " + (work() / "missing.txt").string() + ": No such file or directory\n"},
      {"reports", "cannot open " + (work() / "reports").string() + ": Is a directory\n"},
      {"", "cannot open : No such file or directory\n"},
      {"pipe", "cannot open " + (work() / "pipe").string() + ": Not a regular file\n"},
      {"gone\x1b[2J.txt",
       "cannot open " + (work() / "gone%1B[2J.txt").string() + ": No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ProcessResult result =
        run({"submit", "file", "--name", "r", "--path", c.path, "--content-type", "text/plain"},
            gitHubRun());
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "Ostrevane CLI v.0.0.15 - GitHub Action\nCollecting events to " +
                              server.baseUrl() + " ... \n");
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
  }
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(buildCopies().empty());
}

// A log that its writer keeps growing while the upload copies it: the writer here appends as
// soon as the staged copy holds bytes, so what it adds came after the copy began and stays out.
TEST_F(SubmitCommandTest, AFileGrowingDuringTheUploadIsSentAtItsSizeWhenTheCopyBegan) {
  server.enqueue({.status = 200, .body = "{}"});
  std::string log;
  for (std::size_t i = 0; log.size() < (std::size_t{24} << 20); ++i) {
    log += "line " + std::to_string(i) + " of the build log\n";
  }
  writeFile("build.log", log);
  bool appended = false;
  ProcessResult result = run(
      {"submit", "file", "--name", "log", "--path", "build.log", "--content-type", "text/plain"},
      gitHubRun(), std::nullopt, [&](int) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!appended && server.requests().empty() &&
               std::chrono::steady_clock::now() < deadline) {
          std::error_code ignored;
          for (const auto& staging : std::filesystem::directory_iterator(tmp(), ignored)) {
            if (staging.path().filename().string().rfind("ostrevane-collection", 0) != 0) {
              continue;
            }
            for (const auto& staged : std::filesystem::directory_iterator(staging, ignored)) {
              if (!appended && std::filesystem::file_size(staged.path(), ignored) > 0 && !ignored) {
                std::ofstream(work() / "build.log", std::ios::binary | std::ios::app)
                    << std::string(std::size_t{1} << 20, '+');
                appended = true;
              }
            }
          }
        }
      });
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  std::vector<Upload> sent = uploads();
  ASSERT_EQ(sent.size(), 1U);
  ASSERT_EQ(sent[0].members.size(), 3U);
  const ArchiveEntry& copy =
      sent[0].members[1].content == sent[0].eventsText ? sent[0].members[2] : sent[0].members[1];
  EXPECT_EQ(copy.content.size(), log.size());
  EXPECT_TRUE(copy.content == log);
  EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
}

// The files of /proc report a size of 0 and still hold text: each is uploaded as reading it
// gives it.
TEST_F(SubmitCommandTest, AFileThatReportsNoSizeIsUploadedToItsEnd) {
  for (const std::filesystem::path& file : ostrevane::testing::sizelessProcFiles()) {
    SCOPED_TRACE(file.string());
    const std::size_t before = server.requests().size();
    ProcessResult result = run({"submit", "file", "--name", "proc", "--path", file.string(),
                                "--content-type", "text/plain"},
                               gitHubRun());
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, "");
    std::vector<Upload> sent = uploads();
    ASSERT_EQ(sent.size(), before + 1);
    const Upload& upload = sent.back();
    ASSERT_EQ(upload.members.size(), 3U);
    const ArchiveEntry& copy =
        upload.members[1].content == upload.eventsText ? upload.members[2] : upload.members[1];
    ostrevane::testing::expectCopyOfProcFile(file, copy.content);
  }
}

// The page map of the process reports no size either, and goes on for far longer than the bound:
// its first bytes up to the bound are uploaded and the call succeeds, the cut said once on
// standard error on a line of its own, verbose or not.
TEST_F(SubmitCommandTest, AFileCutAtTheBoundForAFileWithoutASizeIsSaidOnce) {
  const std::string said =
      "/proc/self/pagemap: only the first 67108864 bytes are uploaded "
      "(limit for a file that reports no size)\n";
  for (const bool verbose : {false, true}) {
    SCOPED_TRACE(verbose ? "verbose" : "plain");
    server.enqueue({.status = 200, .body = R"({"build":"https://app.example/builds/7"})"});
    std::vector<std::string> words{"submit",         "file",
                                   "--name",         "map",
                                   "--path",         "/proc/self/pagemap",
                                   "--content-type", "application/octet-stream"};
    if (verbose) {
      words.insert(words.begin(), "--verbose");
    }
    ProcessResult result = run(words, gitHubRun());
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, said);
    if (!verbose) {
      EXPECT_EQ(result.out, "Ostrevane CLI v.0.0.15 - GitHub Action\nCollecting events to " +
                                server.baseUrl() +
                                " ... \ndone\nBuild: https://app.example/builds/7\n");
    }
    const Upload upload = uploads().back();
    ASSERT_EQ(upload.members.size(), 3U);
    const ArchiveEntry& copy =
        upload.members[1].content == upload.eventsText ? upload.members[2] : upload.members[1];
    EXPECT_EQ(copy.content.size(), adapter::kSizelessFileLimit);
    EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
  }
}

// The kernel's log reports no size, and once drained a read of it waits for the next message:
// the upload ends with what could be read without waiting. Only root can open it (as many CI
// jobs in containers run).
TEST_F(SubmitCommandTest, AFileWhoseReadWouldBlockEndsWhereItWould) {
  const int probe = ::open("/proc/kmsg", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (probe < 0) {
    GTEST_SKIP() << "/proc/kmsg cannot be opened here";
  }
  ::close(probe);
  runTimeout = std::chrono::seconds(20);
  server.enqueue({.status = 200, .body = "{}"});
  ProcessResult result = run({"submit", "file", "--name", "kernel log", "--path", "/proc/kmsg",
                              "--content-type", "text/plain"},
                             gitHubRun());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "Ostrevane CLI v.0.0.15 - GitHub Action\nCollecting events to " +
                            server.baseUrl() + " ... done\n");
  const std::vector<Upload> sent = uploads();
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_EQ(sent[0].members.size(), 3U);
  EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
}

// A termination signal while the bundle's copy is kept under ./build leaves there the whole copy
// or none, and no temporary copy. The signal comes when the first entry appears in ./build (the
// copy begun), or at a random moment after, while a bundle that deflate cannot shrink is copied.
TEST_F(SubmitCommandTest, ASignalWhileTheCopyIsKeptLeavesTheWholeCopyOrNone) {
  {
    std::mt19937_64 random(11);
    std::string bytes(std::size_t{96} << 20, '\0');
    for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
      const std::uint64_t word = random();
      std::memcpy(bytes.data() + at, &word, 8);
    }
    writeFile("noise.bin", bytes);
  }
  const std::filesystem::path build = work() / "build";
  const auto copyBegun = [&build] {
    std::error_code ignored;
    return std::filesystem::exists(build, ignored) && !std::filesystem::is_empty(build, ignored);
  };
  const std::vector<int> signals{SIGTERM, SIGINT, SIGHUP};
  std::mt19937 random(5);
  std::uniform_int_distribution<int> delay(0, 80);
  int signalled = 0;
  int leftNone = 0;
  for (int round = 0; round < 24; ++round) {
    const int signal = signals[static_cast<std::size_t>(round) % signals.size()];
    const int afterMs = round < 6 ? 0 : delay(random);
    SCOPED_TRACE("round " + std::to_string(round) + ", signal " + std::to_string(signal) +
                 " after " + std::to_string(afterMs) + " ms");
    bool begun = false;
    // Nothing listens there: the call ends soon after the copy when no signal ended it.
    ProcessResult result =
        run({"submit", "file", "--name", "noise", "--path", "noise.bin", "--content-type",
             "application/octet-stream"},
            gitHubRun(), refusedBaseUrl(), [&](int pid) {
              const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
              while (!(begun = copyBegun()) && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
              }
              std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
              ::kill(pid, signal);
            });
    ASSERT_TRUE(begun) << result.err;
    if (result.exitStatus == 128 + signal) {
      ++signalled;
    } else {
      EXPECT_EQ(result.exitStatus, 0) << result.err;
    }
    const std::vector<std::filesystem::path> left = buildCopies();
    leftNone += left.empty() ? 1 : 0;
    EXPECT_LE(left.size(), 1U);
    for (const std::filesystem::path& copy : left) {
      const std::string name = copy.filename().string();
      EXPECT_TRUE(name.starts_with("bb") && name.ends_with(".zip")) << name;
      EXPECT_EQ(ostrevane::testing::archiveFault(copy), std::nullopt) << name;
    }
    EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
    std::filesystem::remove_all(build);
    clearTemporaries();
  }
  // The signals came while the copy was made (at least those sent at once), some before it was
  // whole.
  EXPECT_GE(signalled, 6);
  EXPECT_GE(leftNone, 1);
}

TEST_F(SubmitCommandTest, AFailedUploadLeavesTheStatusAlone) {
  server.enqueue({.status = 503, .body = "down"});
  ProcessResult result = run({"submit", "note", "--title", "t", "--content", "c"}, gitHubRun());
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(server.requests().size(), 1U);
}

}  // namespace
}  // namespace ostrevane::cli::testing

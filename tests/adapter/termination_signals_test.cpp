#include "adapter/termination_signals.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "adapter/child_process.hpp"
#include "adapter/temporary_path.hpp"
#include "adapter/tree_removal.hpp"
#include "support/temp_dir.hpp"

// Installing takes the signals for the whole process, so every test does it inside a death
// test: in a forked copy of the test process, which then ends. The copy reports what it saw in
// files of the test's directory, which the test reads once the copy has ended.

namespace ostrevane::adapter {
namespace {

namespace fs = std::filesystem;

struct Signal {
  int number;
  const char* name;
};

const std::vector<Signal> kSignals{{SIGHUP, "HUP"}, {SIGINT, "INT"}, {SIGTERM, "TERM"}};

// Fails the copy (status 99) when its signal never came.
[[noreturn]] void waitForTheEnd() {
  std::this_thread::sleep_for(std::chrono::seconds(30));
  std::_Exit(99);
}

void waitForFile(const fs::path& path) {
  for (int i = 0; i < 2000 && !fs::exists(path); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void writeText(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

std::vector<std::string> namesIn(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// The signal mask line of this process's status, e.g. "SigBlk:\t0000000000000000".
std::string blockedSignals(const std::string& statusFile = "/proc/self/status") {
  std::ifstream in(statusFile);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("SigBlk:", 0) == 0) {
      return line;
    }
  }
  return "(none)";
}

TEST(TerminationSignals, EndTheProcessWith128PlusNAfterRemovingTemporaries) {
  for (const Signal& signal : kSignals) {
    SCOPED_TRACE(signal.name);
    testing::TempDir dir;
    EXPECT_EXIT(
        {
          installTerminationSignals();
          TemporaryPath bundle = TemporaryPath::createFile("bundle", ".zip", dir.path());
          TemporaryPath attachments = TemporaryPath::createDirectory("attachments", dir.path());
          fs::create_directories(attachments.path() / "sub");
          writeText(attachments.path() / "sub" / "a.txt", "x");
          TemporaryPath given = TemporaryPath::createFile("given", ".txt", dir.path());
          given.release();
          TemporaryPath removed = TemporaryPath::createFile("removed", ".txt", dir.path());
          removed.remove();
          ::kill(::getpid(), signal.number);
          waitForTheEnd();
        },
        ::testing::ExitedWithCode(exitStatusForSignal(signal.number)), "");
    // Only the entry given up is left.
    const std::vector<std::string> left = namesIn(dir.path());
    ASSERT_EQ(left.size(), 1U);
    EXPECT_EQ(left[0].rfind("given", 0), 0U) << left[0];
  }
}

// Makes `count` files directly in `directory`.
void makeFiles(const fs::path& directory, int count) {
  for (int i = 0; i < count; ++i) {
    std::ofstream(directory / ("f" + std::to_string(i))) << "x";
  }
}

// Threads that go on making files in a temporary directory, as a report's attachments are
// written, and the directory's owner removing it at the same time, as a run does at its end:
// once the signal has ended the process, nothing of it is left.
TEST(TerminationSignals, EndingStopsTheFilesBeingMadeAndOutlastsTheOwnersRemoval) {
  struct Case {
    const char* name;
    int writers;
    bool ownerRemoves;
  };
  for (const Case& c : std::vector<Case>{{"writers", 8, false}, {"owner removing", 0, true}}) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    EXPECT_EXIT(
        {
          installTerminationSignals();
          TemporaryPath attachments = TemporaryPath::createDirectory("attachments", dir.path());
          const fs::path inside = attachments.path();
          std::atomic<int> made{0};
          for (int t = 0; t < c.writers; ++t) {
            std::thread([t, inside, &made] {
              for (int i = 0;; ++i) {
                const TemporaryEntryCreation creation;
                std::ofstream(inside / (std::to_string(t) + "-" + std::to_string(i))) << "x";
                ++made;
              }
            }).detach();
          }
          while (made.load() < 2000 * c.writers) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
          if (c.ownerRemoves) {
            makeFiles(inside, 20000);
            std::thread([inside] {
              // As the root command removes its attachments directory: many files side by side
              // first, then one entry after another.
              unlinkFilesInside(inside);
              std::error_code ignored;
              for (const auto& entry : fs::directory_iterator(inside, ignored)) {
                fs::remove(entry.path(), ignored);
              }
            }).detach();
          }
          ::kill(::getpid(), SIGTERM);
          waitForTheEnd();
        },
        ::testing::ExitedWithCode(exitStatusForSignal(SIGTERM)), "");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{});
  }
}

// A pass of the removal can leave an entry behind: the thread that owns it made it again after
// the pass took it. The removal goes on until a pass finds nothing. Here an entry is made again
// as soon as it is gone, while the first pass is still busy with a larger one.
TEST(TerminationSignals, RemovalRepeatsUntilNothingIsLeft) {
  testing::TempDir dir;
  const fs::path remade = dir.path() / "remade";
  EXPECT_EXIT(
      {
        installTerminationSignals();
        TemporaryPath first = TemporaryPath::createDirectory("first", dir.path());
        // Files in folders, which the removal takes one by one.
        TemporaryPath larger = TemporaryPath::createDirectory("larger", dir.path());
        for (int folder = 0; folder < 200; ++folder) {
          const fs::path inside = larger.path() / std::to_string(folder);
          fs::create_directory(inside);
          makeFiles(inside, 50);
        }
        const fs::path again = first.path();
        std::thread([again, remade] {
          std::error_code ignored;
          while (fs::exists(again, ignored) || ignored) {
          }
          fs::create_directory(again);
          writeText(again / "a.txt", "x");
          writeText(remade, "1");
        }).detach();
        ::kill(::getpid(), SIGTERM);
        waitForTheEnd();
      },
      ::testing::ExitedWithCode(exitStatusForSignal(SIGTERM)), "");
  // The entry was made again, and removed again.
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"remade"});
}

// An entry whose making has begun when the signal comes is made, then removed: the end waits
// for the scope around it, here held for some 300 ms.
TEST(TerminationSignals, EndingWaitsForAnEntryBeingMade) {
  testing::TempDir dir;
  const fs::path made = dir.path() / "made";
  EXPECT_EXIT(
      {
        installTerminationSignals();
        TemporaryPath attachments = TemporaryPath::createDirectory("attachments", dir.path());
        const fs::path late = attachments.path() / "late.txt";
        std::atomic<bool> begun{false};
        std::thread([late, made, &begun] {
          const TemporaryEntryCreation creation;
          begun = true;
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          writeText(late, "x");
          writeText(made, "1");
        }).detach();
        while (!begun) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::kill(::getpid(), SIGTERM);
        waitForTheEnd();
      },
      ::testing::ExitedWithCode(exitStatusForSignal(SIGTERM)), "");
  // The file was made before the end, and removed with its directory.
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"made"});
}

TEST(TerminationSignals, ADeferredSignalIsRecordedAndForwardedToTheChild) {
  for (const Signal& signal : kSignals) {
    SCOPED_TRACE(signal.name);
    testing::TempDir dir;
    const fs::path childSaw = dir.path() / "child-saw";
    const fs::path seen = dir.path() / "seen";
    EXPECT_EXIT(
        {
          installTerminationSignals();
          TemporaryPath bundle = TemporaryPath::createFile("bundle", ".zip", dir.path());
          std::optional<TerminationDeferral> deferral(std::in_place);
          // The child reports the signal it gets and ends with a status of its own; without
          // one it ends after some seconds with status 0.
          auto child = ChildProcess::start(
              {"sh", "-c",
               "for s in HUP INT TERM; do trap \"echo $s > '$0'; exit 7\" $s; done; "
               ": > \"$0.ready\"; i=0; while [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done",
               childSaw.string()});
          waitForFile(childSaw.string() + ".ready");
          ::kill(::getpid(), signal.number);
          const int status = child.wait();
          // Still running: the signal was recorded, and the bundle is still there.
          writeText(seen, std::to_string(status) + " " +
                              std::to_string(receivedTerminationSignal()) + " " +
                              std::to_string(fs::exists(bundle.path())));
          // Without a deferral the next signal ends the process.
          deferral.reset();
          ::kill(::getpid(), signal.number);
          waitForTheEnd();
        },
        ::testing::ExitedWithCode(exitStatusForSignal(signal.number)), "");
    EXPECT_EQ(testing::readFile(childSaw), std::string(signal.name) + "\n");
    EXPECT_EQ(testing::readFile(seen), "7 " + std::to_string(signal.number) + " 1");
    EXPECT_EQ(namesIn(dir.path()).size(), 3U) << "the bundle is removed at the end";
  }
}

// Whoever sends a second signal will not wait for the work that the first one left to do.
TEST(TerminationSignals, ASecondSignalEndsTheProcessInSpiteOfADeferral) {
  testing::TempDir dir;
  const fs::path seen = dir.path() / "seen";
  EXPECT_EXIT(
      {
        installTerminationSignals();
        TemporaryPath bundle = TemporaryPath::createFile("bundle", ".zip", dir.path());
        TerminationDeferral deferral;
        const bool timedBefore = terminationSignalTime().has_value();
        const auto sent = std::chrono::steady_clock::now();
        ::kill(::getpid(), SIGINT);
        while (receivedTerminationSignal() == 0) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const auto at = terminationSignalTime();
        const bool timed = at && *at >= sent && *at <= std::chrono::steady_clock::now();
        writeText(seen, std::to_string(timedBefore) + " " + std::to_string(timed));
        ::kill(::getpid(), SIGTERM);
        waitForTheEnd();
      },
      ::testing::ExitedWithCode(exitStatusForSignal(SIGINT)), "");
  // The first signal was timed; the second removed the bundle on its way out.
  EXPECT_EQ(testing::readFile(seen), "0 1");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"seen"});
}

TEST(TerminationSignals, ASignalReceivedBeforeTheChildStartsReachesItAtItsStart) {
  testing::TempDir dir;
  const fs::path seen = dir.path() / "seen";
  EXPECT_EXIT(
      {
        installTerminationSignals();
        TerminationDeferral deferral;
        ::kill(::getpid(), SIGTERM);
        while (receivedTerminationSignal() == 0) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        auto child = ChildProcess::start({"sleep", "10"});
        writeText(seen, std::to_string(child.wait()));
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(testing::readFile(seen), std::to_string(128 + SIGTERM));
}

TEST(TerminationSignals, AChildStartsWithTheSignalMaskOfBeforeTheInstall) {
  testing::TempDir dir;
  const fs::path seen = dir.path() / "seen";
  EXPECT_EXIT(
      {
        const std::string before = blockedSignals();
        installTerminationSignals();
        const std::string after = blockedSignals();
        // Not through a shell, which may clear its mask itself: grep shows its own, written to
        // the standard output that it shares with this copy.
        const fs::path childMask = dir.path() / "child";
        const int out = ::open(childMask.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, STDOUT_FILENO);
        ChildProcess::start({"grep", "^SigBlk:", "/proc/self/status"}).wait();
        std::ifstream in(childMask);
        std::string inChild;
        std::getline(in, inChild);
        writeText(seen, std::to_string(before != after) + " " + std::to_string(inChild == before));
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // The signals are blocked here, and not in the child.
  EXPECT_EQ(testing::readFile(seen), "1 1");
}

TEST(TerminationSignals, ASignalIgnoredAtTheInstallStaysIgnored) {
  EXPECT_EXIT(
      {
        ::signal(SIGHUP, SIG_IGN);
        installTerminationSignals();
        ::kill(::getpid(), SIGHUP);
        ::kill(::getpid(), SIGTERM);
        waitForTheEnd();
      },
      ::testing::ExitedWithCode(exitStatusForSignal(SIGTERM)), "");
}

}  // namespace
}  // namespace ostrevane::adapter

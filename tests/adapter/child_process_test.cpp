#include "adapter/child_process.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "support/scoped_environment.hpp"
#include "support/temp_dir.hpp"

namespace ostrevane::adapter {
namespace {

struct ExitCase {
  std::vector<std::string> arguments;
  int expected;
};

TEST(ChildProcess, ReportsTheExitStatusAndSignalsAs128PlusNumber) {
  const std::vector<ExitCase> cases{
      {{"true"}, 0},
      {{"sh", "-c", "exit 3"}, 3},
      {{"sh", "-c", "exit 255"}, 255},
      {{"sh", "-c", "kill -TERM $$"}, 128 + SIGTERM},
      {{"sh", "-c", "kill -KILL $$"}, 128 + SIGKILL},
  };
  for (const auto& c : cases) {
    auto child = ChildProcess::start(c.arguments);
    EXPECT_EQ(child.wait(), c.expected) << c.arguments.back();
    EXPECT_EQ(child.wait(), c.expected) << "a second wait returns the same status";
  }
}

TEST(ChildProcess, PassesArgumentsUnchangedWithoutAShell) {
  testing::TempDir dir;
  auto out = dir.path() / "out.txt";
  // $0 is "sh", the words after the script are handed over as they are: no globbing, no splitting.
  auto child = ChildProcess::start({"sh", "-c", "printf '%s|' \"$@\" > \"$0.txt\"",
                                    (dir.path() / "out").string(), "-k", "a b", "*", "$HOME", ""});
  ASSERT_EQ(child.wait(), 0);
  EXPECT_EQ(testing::readFile(out), "-k|a b|*|$HOME||");
}

TEST(ChildProcess, InheritsTheEnvironmentAndTheCurrentDirectory) {
  testing::TempDir dir;
  testing::ScopedVariable variable("OSTREVANE_CHILD_TEST", "inherited");
  auto out = dir.path() / "env.txt";
  auto child = ChildProcess::start(
      {"sh", "-c", "printf '%s %s' \"$OSTREVANE_CHILD_TEST\" \"$(pwd)\" > \"$0\"", out.string()});
  ASSERT_EQ(child.wait(), 0);
  EXPECT_EQ(testing::readFile(out), "inherited " + std::filesystem::current_path().string());
}

TEST(ChildProcess, AProgramThatCannotBeStartedIsAStartErrorNotAStatus) {
  testing::TempDir dir;
  auto notExecutable = dir.write("script.sh", "#!/bin/sh\nexit 0\n");
  struct Case {
    std::string program;
    std::errc expected;
  };
  const std::vector<Case> cases{
      {"ostrevane-no-such-program", std::errc::no_such_file_or_directory},
      {(dir.path() / "missing").string(), std::errc::no_such_file_or_directory},
      {notExecutable.string(), std::errc::permission_denied},
  };
  for (const auto& c : cases) {
    try {
      ChildProcess::start({c.program});
      ADD_FAILURE() << "started " << c.program;
    } catch (const ChildStartError& error) {
      EXPECT_EQ(error.code(), std::make_error_code(c.expected)) << c.program;
      EXPECT_NE(std::string(error.what()).find(c.program), std::string::npos);
    }
  }
  EXPECT_THROW(ChildProcess::start({}), std::invalid_argument);
}

TEST(ChildProcess, DestroyingAnUnwaitedChildReapsIt) {
  testing::TempDir dir;
  auto marker = dir.path() / "done";
  { auto child = ChildProcess::start({"sh", "-c", "sleep 0.1; : > \"$0\"", marker.string()}); }
  EXPECT_TRUE(std::filesystem::exists(marker));
}

}  // namespace
}  // namespace ostrevane::adapter

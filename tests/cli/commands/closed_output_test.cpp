// The program run with its standard output closed by a reader that stopped early
// (`ostrevane --verbose collect | head -1`), started as a shell starts it, with SIGPIPE at its
// default action: the run goes on as with a terminal, and the command of `trace` starts with
// SIGPIPE as the program found it.

#include <csignal>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "cli/commands/collect_fixture.hpp"

namespace ostrevane::cli::testing {
namespace {

using Output = ostrevane::testing::ProcessCommand::Output;

struct ClosedOutputCase {
  const char* name;
  std::vector<std::string> words;
  Output output;
  // The status the call ends with, as it would with a terminal.
  int status;
  std::size_t uploads;
};

void PrintTo(const ClosedOutputCase& c, std::ostream* os) { *os << c.name; }

class ClosedOutput : public CommandRunFixture,
                     public ::testing::WithParamInterface<ClosedOutputCase> {};

TEST_P(ClosedOutput, StopsNothing) {
  const ClosedOutputCase& c = GetParam();
  // A report with output, so that collect writes an attachment, its event spool and the
  // deflated events beside the bundle.
  std::ofstream(work() / "TEST-suite.xml")
      << R"(<testsuite name="s" tests="1"><testcase name="t" classname="c"/>)"
      << "<system-out>printed</system-out></testsuite>";
  ostrevane::testing::ProcessCommand call = processCommand(c.words, gitHubRun());
  call.output = c.output;

  const ProcessResult result = ostrevane::testing::runProcess(call);

  EXPECT_EQ(result.exitStatus, c.status) << result.err;
  EXPECT_EQ(result.err, "");
  const std::vector<Upload> sent = uploads();
  ASSERT_EQ(sent.size(), c.uploads);
  for (const Upload& upload : sent) {
    EXPECT_FALSE(upload.events.empty());
  }
  EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ClosedOutput,
    ::testing::Values(
        ClosedOutputCase{"VerboseCollectUnderHead",
                         {"--verbose", "collect"},
                         Output::closedAfterFirstLine,
                         0,
                         1},
        ClosedOutputCase{"Collect", {"collect"}, Output::closed, 0, 1},
        ClosedOutputCase{"SubmitUnderHead",
                         {"submit", "note", "--title", "T", "--content", "C"},
                         Output::closedAfterFirstLine,
                         0,
                         1},
        ClosedOutputCase{"VerboseTraceUnderHead",
                         {"--verbose", "trace", "--name", "t", "--", "sh", "-c", "exit 3"},
                         Output::closedAfterFirstLine,
                         3,
                         2},
        // The command's own write into the closed output ends it, as it would without the tool.
        ClosedOutputCase{"TraceOfACommandThatWritesToIt",
                         {"trace", "--name", "t", "--", "sh", "-c", "echo lost; exit 3"},
                         Output::closed,
                         128 + SIGPIPE,
                         2}),
    [](const ::testing::TestParamInfo<ClosedOutputCase>& c) { return std::string(c.param.name); });

class TracedCommand : public CommandRunFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(TracedCommand, StartsWithSigpipeAsTheProgramFoundIt) {
  const bool ignored = GetParam();
  ostrevane::testing::ProcessCommand call = processCommand(
      {"trace", "--name", "t", "--", "grep", "^SigIgn:", "/proc/self/status"}, gitHubRun());
  call.sigpipeIgnored = ignored;

  const ProcessResult result = ostrevane::testing::runProcess(call);

  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const std::size_t at = result.out.find("SigIgn:");
  ASSERT_NE(at, std::string::npos) << result.out;
  const std::uint64_t mask = std::stoull(result.out.substr(at + 7), nullptr, 16);
  EXPECT_EQ((mask >> (SIGPIPE - 1)) & 1U, ignored ? 1U : 0U) << result.out;
  EXPECT_EQ(uploads().size(), 2U);
}

INSTANTIATE_TEST_SUITE_P(Dispositions, TracedCommand, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& ignored) {
                           return std::string(ignored.param ? "Ignored" : "Default");
                         });

}  // namespace
}  // namespace ostrevane::cli::testing

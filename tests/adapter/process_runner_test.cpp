// The process runner of the test support, which command-level tests rely on.
#include "support/process_runner.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include "support/scoped_environment.hpp"
#include "support/temp_dir.hpp"

namespace ostrevane::testing {
namespace {

// The child sees just ONLY and PATH, so ${OSTREVANE_NOT_PASSED-unset} falls back to "unset"
// although the parent has the variable set. cat then copies the input to the same stream with no
// newline between, which gives "out:given:unset" followed by "typed".
TEST(ProcessRunner, KeepsTheStreamsApartAndUsesOnlyTheGivenEnvironmentAndDirectory) {
  TempDir dir;
  ScopedVariable notPassed("OSTREVANE_NOT_PASSED", "leak");
  auto result =
      runProcess({.arguments = {"sh", "-c",
                                "printf 'out:%s:%s' \"$ONLY\" \"${OSTREVANE_NOT_PASSED-unset}\"; "
                                "printf 'err:%s' \"$(pwd)\" >&2; cat; exit 7"},
                  .environment = {{"ONLY", "given"}, {"PATH", "/usr/bin:/bin"}},
                  .workingDirectory = dir.path(),
                  .input = "typed"});
  EXPECT_EQ(result.exitStatus, 7);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.out, "out:given:unsettyped");
  EXPECT_EQ(result.err, "err:" + dir.path().string());
}

TEST(ProcessRunner, ReportsASignalAndLargeOutput) {
  // $$ is the shell's own process id, so the signal ends the shell after head has finished writing
  // its 300000 bytes.
  auto result = runProcess({.arguments = {"sh", "-c", "head -c 300000 /dev/zero; kill -TERM $$"},
                            .environment = {{"PATH", "/usr/bin:/bin"}}});
  EXPECT_EQ(result.signal, SIGTERM);
  // A death by signal fills both fields, following the shell convention: SIGTERM is 15, so the
  // status is 143.
  EXPECT_EQ(result.exitStatus, 128 + SIGTERM);
  EXPECT_EQ(result.out.size(), 300000u);
}

TEST(ProcessRunner, AMissingProgramThrows) {
  EXPECT_THROW(runProcess({.arguments = {"/nonexistent/program"}}), std::runtime_error);
}

}  // namespace
}  // namespace ostrevane::testing

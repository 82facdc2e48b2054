#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ostrevane::testing {

// What to run. Designated initialisers read well:
//   auto result = runProcess({.arguments = {OSTREVANE_BINARY, "version"},
//                             .environment = {{"PATH", "/usr/bin:/bin"}},
//                             .workingDirectory = temp.path()});
struct ProcessCommand {
  // arguments[0] is the program: a path, or a name looked up in this test process's PATH.
  std::vector<std::string> arguments{};
  // The child's whole environment; nothing is inherited (CI sets variables such as CI=true).
  std::map<std::string, std::string> environment{};
  // The child's working directory; empty keeps this process's.
  std::filesystem::path workingDirectory{};
  // Written to the child's standard input, which is then closed.
  std::string input{};
  // A child still running after this long is killed and the test fails.
  std::chrono::milliseconds timeout = std::chrono::seconds(120);
  // Called on a thread of its own once the child has started, with its process id, e.g. to
  // send it a signal; runProcess returns only after it has returned.
  std::function<void(int pid)> whileRunning{};
  // What becomes of standard output: captured whole into `out`; or a pipe whose reading end is
  // closed before the child starts, or once the first line end has been read (`out` then holds
  // what was read), as under a reader that stops early (`| head -1`). Every write after that
  // fails with EPIPE, or raises SIGPIPE where that is not ignored.
  enum class Output { captured, closed, closedAfterFirstLine };
  Output output = Output::captured;
  // Starts the child with SIGPIPE ignored, as a parent that ignores it leaves it.
  bool sigpipeIgnored = false;
};

struct ProcessResult {
  // The exit status; a child ended by signal N gives 128 + N.
  int exitStatus = -1;
  // The signal that ended the child, 0 when it exited.
  int signal = 0;
  std::string out{};
  std::string err{};
};

// Runs a child to its end, capturing standard output and standard error separately. The child
// starts with no signal blocked and SIGHUP, SIGINT, SIGTERM and SIGPIPE (unless
// `sigpipeIgnored`) at their default actions, whatever this test process inherited or set.
// Throws std::runtime_error when the program cannot be started.
ProcessResult runProcess(const ProcessCommand& command);

}  // namespace ostrevane::testing

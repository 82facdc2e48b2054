#pragma once

namespace ostrevane::cli {

// The program entry.
struct OstrevaneCLI {
  // Builds the root command with the process environment (`envp`), the system clock, an
  // HTTP client and a production random source, runs the command line and returns the
  // exit status: 0 after a completed run or help, 2 after a usage error or a missing
  // subcommand, 1 after any other error, whose message goes to standard error.
  static int main(int argc, char** argv, char** envp);
};

}  // namespace ostrevane::cli

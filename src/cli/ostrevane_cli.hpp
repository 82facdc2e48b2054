#pragma once

namespace ostrevane::cli {

// The program entry.
struct OstrevaneCLI {
  // Builds the root command with the process environment (`envp`), the system clock, an
  // HTTP client and a production random source, runs the command line and returns the
  // exit status: 0 after a completed run or help, 2 after a usage error or a missing
  // subcommand, 1 after any other error, whose message goes to standard error (control
  // characters escaped). Takes the termination signals over first: one of them ends the call
  // with 128 + N, its temporary files removed (`trace` first ends its child in order).
  static int main(int argc, char** argv, char** envp);
};

}  // namespace ostrevane::cli

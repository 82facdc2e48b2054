/*
 * Hands the process arguments and environment to the command-line class.
 */
#include "cli/ostrevane_cli.hpp"

int main(int argc, char** argv, char** envp) {
  return ostrevane::cli::OstrevaneCLI::main(argc, argv, envp);
}

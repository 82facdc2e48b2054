#pragma once

#include <string>
#include <vector>

#include "cli/io/terminal.hpp"
#include "cli/parser/command.hpp"
#include "cli/parser/option_builder.hpp"
#include "cli/parser/parse.hpp"

namespace ostrevane::cli::commands {

// Exit statuses of a call.
inline constexpr int kExitSuccess = 0;     // a completed run, a help request
inline constexpr int kExitFailure = 1;     // an error no layer handles
inline constexpr int kExitUsageError = 2;  // a usage error, a missing required subcommand

// Ends the call at once with `status`, as `trace` ends with its child's status: no later
// command runs and no runAfter hook is called; `main` returns the status. Deliberately not a
// std::exception, so that no handler of errors takes it for one.
class ExitRequest {
 public:
  explicit ExitRequest(int status) : m_status(status) {}
  int status() const { return m_status; }

 private:
  int m_status;
};

// Base of every command of the main command tree. Its options are members, listed in
// declaration order (an options::IdentityOptions member adds the identity options); its
// subcommands are added in the constructor. run() finds the run context through
// run::ostrevaneContextOf. Every subcommand in the tree must be an OstrevaneCommand.
class OstrevaneCommand : public parser::Command {
 public:
  using parser::Command::Command;

  // The command's work; its option values are settled when it is called.
  virtual void run() = 0;
  // Called once every invoked command has run, in the same order; by default nothing.
  virtual void runAfter() {}

  // The terminal and the argument-file reader of a call rooted at this command (the root's
  // parser-context set-up). Only the root's are used.
  virtual io::Terminal& terminal();
  virtual parser::ParseSettings parseSettings() const { return {}; }

  // The command runner. Parses `arguments` against the tree of `root`, then pass 1: help
  // requests anywhere on the line first, then for each invocation in chain order its
  // settling and `run` (timed, with a command event added, while the context object is a
  // CollectionContext); then pass 2: settling again and `runAfter` for each invocation.
  // Parser errors (usage errors, help, a missing subcommand) and every other error propagate.
  static void parse(OstrevaneCommand& root, const std::vector<std::string>& arguments);

  // Runs `parse`; a parser error is printed on the root's terminal and gives the status:
  // kExitSuccess for help, kExitUsageError for a usage error or a missing subcommand. A
  // completed run gives kExitSuccess, an ExitRequest its status; every other error
  // propagates unchanged.
  static int main(OstrevaneCommand& root, const std::vector<std::string>& arguments);
};

}  // namespace ostrevane::cli::commands

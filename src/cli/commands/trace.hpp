#pragma once

#include <string>

#include "cli/commands/ostrevane_command.hpp"
#include "cli/options/identity_options.hpp"
#include "cli/parser/command.hpp"
#include "cli/parser/option.hpp"

namespace ostrevane::cli::commands {

// `trace`: uploads a "running" build stage named by --name, runs the command words as a child
// process on this process's own standard streams (no shell), uploads the completed stage with
// its status and times, and ends the call with the child's exit status (128 + N for a child
// ended by signal N). An upload that fails or raises an error never keeps the command from
// running: errors are reported on standard error. A program that cannot be started gets a
// completed stage with status failed, then the call ends with status 1. The attachments
// directory is removed before the call ends, however it ends.
class Trace final : public OstrevaneCommand {
 public:
  Trace();
  std::string help() const override { return "Traces execution of a command"; }
  // Ends the call by throwing ExitRequest with the child's status once the child has run.
  void run() override;

 private:
  options::IdentityOptions m_identity;
  parser::Option<std::string> m_name;
  parser::Arguments m_arguments;
};

}  // namespace ostrevane::cli::commands

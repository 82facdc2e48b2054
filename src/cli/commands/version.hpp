/*
 * Declares the version subcommand, which adds no options and takes its terminal straight from the
 * call context, not from a run context.
 */
#pragma once

#include <string>

#include "cli/commands/ostrevane_command.hpp"
#include "cli/run/print_info.hpp"

namespace ostrevane::cli::commands {

// `version`: prints the version text.
class Version final : public OstrevaneCommand {
 public:
  Version() : OstrevaneCommand("version") {}
  std::string help() const override { return "Returns application version"; }
  void run() override;
};

}  // namespace ostrevane::cli::commands

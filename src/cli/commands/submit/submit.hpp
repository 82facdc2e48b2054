#pragma once

#include <string>

#include "cli/commands/ostrevane_command.hpp"
#include "cli/options/identity_options.hpp"

namespace ostrevane::cli::commands::submit {

// `submit`: one or more subcommands (alert, build-stage, file, link, metric, note, notes), each
// occurrence adding its events. Its run prints the banner and puts a CollectionContext in place
// of the run context; the runner adds a command event after each subcommand; its runAfter
// uploads every event of the call in one bundle, with the identity options settled again. The
// upload's result is not looked at: a failed upload leaves the exit status alone.
class Submit final : public OstrevaneCommand {
 public:
  Submit();
  std::string help() const override { return "Collects various events"; }
  bool allowMultipleSubcommands() const override { return true; }
  void run() override;
  void runAfter() override;

 private:
  options::IdentityOptions m_identity;
};

}  // namespace ostrevane::cli::commands::submit

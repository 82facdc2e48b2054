#pragma once

#include <string>

#include "cli/commands/ostrevane_command.hpp"

namespace ostrevane::cli::commands {

// The version text: the "Version" attribute of the built-in manifest, "null" when it
// cannot be read.
std::string versionText();

// `version`: prints the version text.
class Version final : public OstrevaneCommand {
 public:
  Version() : OstrevaneCommand("version") {}
  std::string help() const override { return "Returns application version"; }
  void run() override;
};

}  // namespace ostrevane::cli::commands

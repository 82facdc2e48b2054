#include "cli/commands/version.hpp"

#include "core/manifest.hpp"

namespace ostrevane::cli::commands {

std::string versionText() { return core::Manifest::manifestAttribute("Version").value_or("null"); }

void Version::run() { callContext().terminal().println(versionText()); }

}  // namespace ostrevane::cli::commands

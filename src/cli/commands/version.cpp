/*
 * Prints the bare version text, without the banner.
 */
#include "cli/commands/version.hpp"

namespace ostrevane::cli::commands {

void Version::run() { callContext().terminal().println(run::versionText()); }

}  // namespace ostrevane::cli::commands

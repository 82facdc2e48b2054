/*
 * Writes the CLI's own messages to the context's terminal: a banner, followed by the configuration
 * when the verbose flag is set, and timestamped lines that depend on the same flag.
 */
#include "cli/commands/print_info.hpp"

#include "cli/commands/ostrevane_context.hpp"
#include "cli/commands/version.hpp"

namespace ostrevane::cli::commands {

void printInfo(OstrevaneContext& context) {
  Terminal& terminal = context.getTerminal();
  terminal.println("Ostrevane CLI v." + versionText() + " - " +
                   context.getEnvironmentContext().describe());
  if (context.getVerbose()) {
    terminal.println(context.getConfig().describe());
  }
}

void logVerbose(Infrastructure& infrastructure, std::string_view message) {
  // Tested first, so a run that is not verbose reads no clock and formats no text.
  if (!infrastructure.getVerbose()) {
    return;
  }
  std::string line = formatUtcMicros(infrastructure.getClock().nowMicros());
  line += ":  ";
  line += message;
  infrastructure.getTerminal().println(line);
}

}  // namespace ostrevane::cli::commands

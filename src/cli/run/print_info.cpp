/*
 * Writes the run's banner, and for a verbose run its configuration and timestamped log lines, to
 * the terminal that the run supplies.
 */
#include "cli/run/print_info.hpp"

#include "cli/run/ostrevane_context.hpp"
#include "core/manifest.hpp"

namespace ostrevane::cli::run {

std::string versionText() { return core::Manifest::manifestAttribute("Version").value_or("null"); }

void printInfo(OstrevaneContext& context) {
  io::Terminal& terminal = context.getTerminal();
  terminal.println("Ostrevane CLI v." + versionText() + " - " +
                   context.getEnvironmentContext().describe());
  if (context.getVerbose()) {
    terminal.println(context.getConfig().describe());
  }
}

void logVerbose(Infrastructure& infrastructure, std::string_view message) {
  // Unpacks the parts and leaves the verbose test to the overload below, so the rule has one home.
  logVerbose(infrastructure.getVerbose(), infrastructure.getClock(), infrastructure.getTerminal(),
             message);
}

void logVerbose(bool verbose, io::Clock& clock, io::Terminal& terminal, std::string_view message) {
  // Tested first, so a quiet run neither reads the clock nor builds the line.
  if (!verbose) {
    return;
  }
  std::string line = io::formatUtcMicros(clock.nowMicros());
  line += ":  ";
  line += message;
  terminal.println(line);
}

}  // namespace ostrevane::cli::run

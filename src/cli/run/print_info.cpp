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
  if (!infrastructure.getVerbose()) {
    return;
  }
  std::string line = io::formatUtcMicros(infrastructure.getClock().nowMicros());
  line += ":  ";
  line += message;
  infrastructure.getTerminal().println(line);
}

}  // namespace ostrevane::cli::run

#include "cli/ostrevane_cli.hpp"

#include <iostream>
#include <string>
#include <vector>

#include "adapter/http_client.hpp"
#include "adapter/production_randoms.hpp"
#include "cli/commands/ostrevane_root_command.hpp"
#include "text/whitespace.hpp"

namespace ostrevane::cli {

int OstrevaneCLI::main(int argc, char** argv, char** envp) {
  io::Terminal terminal(std::cout, std::cerr);
  try {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    io::SystemClock clock;
    adapter::HttpClient handler;
    adapter::ProductionRandoms randoms;
    auto root =
        commands::Ostrevane(env::Environment::fromProcess(envp), clock, handler, randoms, terminal);
    return commands::OstrevaneCommand::main(*root, arguments);
  } catch (const std::exception& error) {
    const std::string message = error.what();
    terminal.printlnError(text::isBlank(message) ? "Error: an error without a message" : message);
  } catch (...) {
    terminal.printlnError("Error: an unknown error");
  }
  return commands::kExitFailure;
}

}  // namespace ostrevane::cli

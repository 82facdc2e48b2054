#include "cli/ostrevane_cli.hpp"

#include <iostream>
#include <string>
#include <vector>

#include "adapter/http_client.hpp"
#include "adapter/production_randoms.hpp"
#include "adapter/termination_signals.hpp"
#include "cli/commands/ostrevane_root_command.hpp"
#include "text/control_characters.hpp"
#include "text/whitespace.hpp"

namespace ostrevane::cli {

namespace {

int run(int argc, char** argv, char** envp, io::Terminal& terminal) {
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
    // A message may carry text from outside (a service's reply, a file's content).
    terminal.printlnError(text::isBlank(message) ? "Error: an error without a message"
                                                 : text::escapeControlCharacters(message));
  } catch (...) {
    terminal.printlnError("Error: an unknown error");
  }
  return commands::kExitFailure;
}

}  // namespace

int OstrevaneCLI::main(int argc, char** argv, char** envp) {
  io::Terminal terminal(std::cout, std::cerr);
  try {
    adapter::installTerminationSignals();
  } catch (const std::exception& error) {
    terminal.printlnError(error.what());
    return commands::kExitFailure;
  }
  const int status = run(argc, argv, envp, terminal);
  // A command that deferred a termination signal (trace) has finished its work in order; the
  // call still ends as one ended by that signal.
  if (const int signal = adapter::receivedTerminationSignal(); signal != 0) {
    return adapter::exitStatusForSignal(signal);
  }
  return status;
}

}  // namespace ostrevane::cli

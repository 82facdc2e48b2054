/*
 * Runs a command line in two passes over one parsed chain: run() for each invocation, then
 * runAfter() for each. The invocations share one call context, through which an object stored by
 * an earlier run() reaches later commands. An exception in the first pass skips the second, and
 * main turns exit requests and parser errors into statuses.
 */
#include "cli/commands/ostrevane_command.hpp"

#include <stdexcept>

#include "cli/commands/ostrevane_command_event.hpp"
#include "cli/parser/help_renderer.hpp"
#include "cli/run/collection_context.hpp"

namespace ostrevane::cli::commands {

namespace {

// The chain holds plain parser commands, so the cast is what gives access to run() and runAfter().
// The logic_error is no ParserError and passes through main.
OstrevaneCommand& commandOf(const parser::Invocation& invocation) {
  auto* command = dynamic_cast<OstrevaneCommand*>(invocation.command);
  if (command == nullptr) {
    throw std::logic_error("command " + invocation.command->name() + " is not an OstrevaneCommand");
  }
  return *command;
}

}  // namespace

// A command used as the root must override this, since parse and main ask the root for its
// terminal.
io::Terminal& OstrevaneCommand::terminal() {
  throw std::logic_error("command " + name() + " has no terminal of its own");
}

void OstrevaneCommand::parse(OstrevaneCommand& root, const std::vector<std::string>& arguments) {
  parser::CallContext call(root.terminal());
  const parser::ParseResult parsed = parser::parse(root, arguments, root.parseSettings());

  parser::processEagerOptions(parsed);
  for (const parser::Invocation& invocation : parsed.chain) {
    parser::finalise(invocation, call);
    OstrevaneCommand& command = commandOf(invocation);
    // Timed exactly when the context object is a collection context before the run.
    if (auto collection = call.objectAs<run::CollectionContext>()) {
      // run() may store another context object; the event still goes to the one fetched before it.
      // If run() throws, no event is added.
      const std::int64_t start = collection->getClock().millis();
      command.run();
      const std::int64_t end = collection->getClock().millis();
      collection->addEvents(
          {ostrevaneCommandEvent(command, invocation.path, collection->getRandoms(), start, end)});
    } else {
      command.run();
    }
  }

  parser::processEagerOptions(parsed);
  for (const parser::Invocation& invocation : parsed.chain) {
    parser::finalise(invocation, call);
    commandOf(invocation).runAfter();
  }
}

int OstrevaneCommand::main(OstrevaneCommand& root, const std::vector<std::string>& arguments) {
  try {
    parse(root, arguments);
  } catch (const ExitRequest& exit) {
    return exit.status();
  } catch (const parser::ParserError& error) {
    parser::printParserError(error, root.terminal());
    // A help request is itself a ParserError, so the dynamic type decides: 0 for help, 2 for the
    // rest.
    return dynamic_cast<const parser::HelpRequest*>(&error) != nullptr ? kExitSuccess
                                                                       : kExitUsageError;
  }
  return kExitSuccess;
}

}  // namespace ostrevane::cli::commands

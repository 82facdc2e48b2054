/*
 * Builds the run context with the environment context chosen on the way, and finds it again from a
 * command. The constructor only feeds the RunContext base, and the lookup turns a command's
 * context object back into the typed one.
 */
#include "cli/run/ostrevane_context.hpp"

#include <stdexcept>

#include "cli/env/environment_context_for.hpp"
#include "cli/run/print_info.hpp"

namespace ostrevane::cli::run {

OstrevaneContext::OstrevaneContext(core::ApiUris uris, const env::Environment& env,
                                   adapter::HttpClient& handler, io::Clock& clock,
                                   port::OstrevaneRandoms& randoms, bool verbose,
                                   io::Terminal& terminal, std::filesystem::path attachmentsDir,
                                   std::shared_ptr<const config::OstrevaneConfig> config,
                                   github::GitHubClientOptions githubOptions)
    : RunContext(std::move(uris), env, handler, clock, randoms, verbose, terminal,
                 std::move(attachmentsDir),
                 env::environmentContextFor(
                     {env, clock, randoms, handler, config,
                      [verbose, &clock, &terminal](std::string_view message) {
                        // The overload over the parts is used because no Infrastructure exists yet
                        // while the base is being built. The callbacks hold `clock` and `terminal`
                        // by reference, so both must outlive whoever keeps the callbacks.
                        logVerbose(verbose, clock, terminal, message);
                      },
                      [&terminal](std::string_view message) { terminal.printlnError(message); },
                      githubOptions}),
                 config) {}

OstrevaneContext& ostrevaneContextOf(const parser::Command& command) {
  auto context = command.callContext().objectAs<OstrevaneContext>();
  if (!context) {
    throw std::logic_error("command " + command.name() + " runs without the run context");
  }
  return *context;
}

}  // namespace ostrevane::cli::run

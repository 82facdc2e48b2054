/*
 * Carries the events gathered during a run alongside the fields of the run context it is made
 * from. The list is held as a shared immutable snapshot: addEvents swaps in a new one, and whoever
 * holds an earlier list keeps it unchanged.
 */
#include "cli/run/collection_context.hpp"

#include <stdexcept>

#include "cli/run/ostrevane_context.hpp"

namespace ostrevane::cli::run {

CollectionContext::CollectionContext(core::ApiUris uris, const env::Environment& env,
                                     adapter::HttpClient& handler, io::Clock& clock,
                                     port::OstrevaneRandoms& randoms, bool verbose,
                                     io::Terminal& terminal, std::filesystem::path attachmentsDir,
                                     std::shared_ptr<env::EnvironmentContext> environmentContext,
                                     std::shared_ptr<const config::OstrevaneConfig> config)
    : RunContext(std::move(uris), env, handler, clock, randoms, verbose, terminal,
                 std::move(attachmentsDir), std::move(environmentContext), std::move(config)),
      m_events(std::make_shared<const std::vector<data::DataEvent>>()) {}

// Hands over the existing environment context, whereas the OstrevaneContext constructor would
// choose one anew.
std::shared_ptr<CollectionContext> CollectionContext::from(OstrevaneContext& context) {
  return std::make_shared<CollectionContext>(
      context.uris(), context.env(), context.handler(), context.getClock(), context.getRandoms(),
      context.getVerbose(), context.getTerminal(), context.getAttachmentsDir(),
      context.environmentContext(), context.config());
}

void CollectionContext::addEvents(const std::vector<data::DataEvent>& added) {
  // If 2 events are held and 3 are added, the new list has 5 and an earlier holder still sees 2.
  // The swap comes last, so an exception while copying leaves the old list in place.
  auto next = std::make_shared<std::vector<data::DataEvent>>(*m_events);
  next->insert(next->end(), added.begin(), added.end());
  m_events = std::move(next);
}

CollectionContext& collectionContextOf(const parser::Command& command) {
  auto context = command.callContext().objectAs<CollectionContext>();
  // The error is a logic_error and not a ParserError, so handlers for usage errors do not catch
  // it.
  if (!context) {
    throw std::logic_error("command " + command.name() + " runs without a collection context");
  }
  return *context;
}

}  // namespace ostrevane::cli::run

#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "cli/parser/command.hpp"
#include "cli/run/run_context.hpp"
#include "data/data_event.hpp"

namespace ostrevane::cli::run {

class OstrevaneContext;

// The run context that `submit` puts in place of the OstrevaneContext: the same fields and
// environment context (not chosen again), plus the events gathered so far. Equality is
// identity (it is not copyable).
class CollectionContext final : public RunContext {
 public:
  CollectionContext(core::ApiUris uris, const env::Environment& env, adapter::HttpClient& handler,
                    io::Clock& clock, port::OstrevaneRandoms& randoms, bool verbose,
                    io::Terminal& terminal, std::filesystem::path attachmentsDir,
                    std::shared_ptr<env::EnvironmentContext> environmentContext,
                    std::shared_ptr<const config::OstrevaneConfig> config);
  // The collection context of `context`, with no events.
  static std::shared_ptr<CollectionContext> from(OstrevaneContext& context);

  CollectionContext(const CollectionContext&) = delete;
  CollectionContext& operator=(const CollectionContext&) = delete;

  // The events so far. A list once handed out never changes: additions replace it.
  std::shared_ptr<const std::vector<data::DataEvent>> events() const { return m_events; }
  // Replaces the list by one holding the old events followed by `added`.
  void addEvents(const std::vector<data::DataEvent>& added);

 private:
  std::shared_ptr<const std::vector<data::DataEvent>> m_events;
};

// The collection context that `submit` stored as `command`'s context object. Throws
// std::logic_error when the context object is not one.
CollectionContext& collectionContextOf(const parser::Command& command);

}  // namespace ostrevane::cli::run

#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "cli/commands/infrastructure.hpp"
#include "core/api_uris.hpp"
#include "data/data_event.hpp"

namespace ostrevane::adapter {
class HttpClient;
}

namespace ostrevane::cli::commands {

class OstrevaneContext;

// The run context that `submit` puts in place of the OstrevaneContext: the same fields and
// environment context (not chosen again), plus the events gathered so far. Equality is
// identity (it is not copyable).
class CollectionContext final : public Infrastructure {
 public:
  CollectionContext(core::ApiUris uris, const env::Environment& env, adapter::HttpClient& handler, Clock& clock,
                    port::OstrevaneRandoms& randoms, bool verbose, Terminal& terminal,
                    std::filesystem::path attachmentsDir, std::shared_ptr<env::EnvironmentContext> environmentContext,
                    std::shared_ptr<const config::OstrevaneConfig> config);
  // The collection context of `context`, with no events.
  static std::shared_ptr<CollectionContext> from(OstrevaneContext& context);

  CollectionContext(const CollectionContext&) = delete;
  CollectionContext& operator=(const CollectionContext&) = delete;

  const core::ApiUris& uris() const { return m_uris; }
  const env::Environment& env() const { return *m_env; }
  adapter::HttpClient& handler() const { return *m_handler; }

  // The events so far. A list once handed out never changes: additions replace it.
  std::shared_ptr<const std::vector<data::DataEvent>> events() const { return m_events; }
  // Replaces the list by one holding the old events followed by `added`.
  void addEvents(const std::vector<data::DataEvent>& added);

  env::EnvironmentContext& getEnvironmentContext() override { return *m_environmentContext; }
  const std::filesystem::path& getAttachmentsDir() const override { return m_attachmentsDir; }
  Clock& getClock() override { return *m_clock; }
  const config::OstrevaneConfig& getConfig() const override { return *m_config; }
  port::OstrevaneRandoms& getRandoms() override { return *m_randoms; }
  Terminal& getTerminal() override { return *m_terminal; }
  bool getVerbose() const override { return m_verbose; }
  const env::Environment& getEnvironment() const override { return *m_env; }

 private:
  core::ApiUris m_uris;
  const env::Environment* m_env;
  adapter::HttpClient* m_handler;
  Clock* m_clock;
  port::OstrevaneRandoms* m_randoms;
  bool m_verbose;
  Terminal* m_terminal;
  std::filesystem::path m_attachmentsDir;
  std::shared_ptr<env::EnvironmentContext> m_environmentContext;
  std::shared_ptr<const config::OstrevaneConfig> m_config;
  std::shared_ptr<const std::vector<data::DataEvent>> m_events;
};

}  // namespace ostrevane::cli::commands

#pragma once

#include <filesystem>
#include <memory>

#include "cli/commands/infrastructure.hpp"
#include "core/api_uris.hpp"

namespace ostrevane::adapter {
class HttpClient;
}

namespace ostrevane::cli::commands {

// The run context that the root command builds. Building it chooses the run's environment
// context once (environmentContextFor). The environment, HTTP client, clock, random source
// and terminal are the call's own and outlive the context.
class OstrevaneContext final : public Infrastructure {
 public:
  OstrevaneContext(core::ApiUris uris, const env::Environment& env, adapter::HttpClient& handler, Clock& clock,
                   port::OstrevaneRandoms& randoms, bool verbose, Terminal& terminal,
                   std::filesystem::path attachmentsDir, std::shared_ptr<const config::OstrevaneConfig> config);

  const core::ApiUris& uris() const { return m_uris; }
  const env::Environment& env() const { return *m_env; }
  adapter::HttpClient& handler() const { return *m_handler; }
  const std::shared_ptr<env::EnvironmentContext>& environmentContext() const { return m_environmentContext; }
  const std::shared_ptr<const config::OstrevaneConfig>& config() const { return m_config; }

  env::EnvironmentContext& getEnvironmentContext() override { return *m_environmentContext; }
  const std::filesystem::path& getAttachmentsDir() const override { return m_attachmentsDir; }
  Clock& getClock() override { return *m_clock; }
  const config::OstrevaneConfig& getConfig() const override { return *m_config; }
  port::OstrevaneRandoms& getRandoms() override { return *m_randoms; }
  Terminal& getTerminal() override { return *m_terminal; }
  bool getVerbose() const override { return m_verbose; }
  const env::Environment& getEnvironment() const override { return *m_env; }

  // Over the nine constructor fields (the collaborators by identity, the rest by value).
  friend bool operator==(const OstrevaneContext& a, const OstrevaneContext& b);

 private:
  core::ApiUris m_uris;
  const env::Environment* m_env;
  adapter::HttpClient* m_handler;
  Clock* m_clock;
  port::OstrevaneRandoms* m_randoms;
  bool m_verbose;
  Terminal* m_terminal;
  std::filesystem::path m_attachmentsDir;
  std::shared_ptr<const config::OstrevaneConfig> m_config;
  std::shared_ptr<env::EnvironmentContext> m_environmentContext;
};

}  // namespace ostrevane::cli::commands

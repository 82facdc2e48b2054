/*
 * Holds the collaborators and settings of one run and hands them out in two ways: through the
 * virtual getters of Infrastructure, for code that knows just that interface, and through plain
 * accessors that also expose the URIs, the HTTP client and the shared pointers. Everything is set
 * once in the protected constructor, and no method here changes a field afterwards.
 */
#pragma once

#include <filesystem>
#include <memory>

#include "cli/run/infrastructure.hpp"
#include "core/api_uris.hpp"

namespace ostrevane::adapter {
// A forward declaration is enough because the header handles the client by pointer and reference.
class HttpClient;
}

namespace ostrevane::cli::run {

// The fields that both forms of the run context hold (OstrevaneContext, CollectionContext)
// and the Infrastructure operations over them. The environment, HTTP client, clock, random
// source and terminal are the call's own and outlive the context.
class RunContext : public Infrastructure {
 public:
  const core::ApiUris& uris() const { return m_uris; }
  const env::Environment& env() const { return *m_env; }
  // Constness stops at the stored pointer: a const context still gives out a client that can be
  // modified.
  adapter::HttpClient& handler() const { return *m_handler; }
  // Returns the shared pointer itself, so a caller can copy it and keep the object alive beyond
  // this context.
  const std::shared_ptr<env::EnvironmentContext>& environmentContext() const {
    return m_environmentContext;
  }
  const std::shared_ptr<const config::OstrevaneConfig>& config() const { return m_config; }

  // Dereferenced without a test, as in getConfig, so the constructor must be given non-null shared
  // pointers.
  env::EnvironmentContext& getEnvironmentContext() override { return *m_environmentContext; }
  const std::filesystem::path& getAttachmentsDir() const override { return m_attachmentsDir; }
  io::Clock& getClock() override { return *m_clock; }
  const config::OstrevaneConfig& getConfig() const override { return *m_config; }
  port::OstrevaneRandoms& getRandoms() override { return *m_randoms; }
  io::Terminal& getTerminal() override { return *m_terminal; }
  bool getVerbose() const override { return m_verbose; }
  const env::Environment& getEnvironment() const override { return *m_env; }

 protected:
  RunContext(core::ApiUris uris, const env::Environment& env, adapter::HttpClient& handler,
             io::Clock& clock, port::OstrevaneRandoms& randoms, bool verbose,
             io::Terminal& terminal, std::filesystem::path attachmentsDir,
             std::shared_ptr<env::EnvironmentContext> environmentContext,
             std::shared_ptr<const config::OstrevaneConfig> config)
      : m_uris(std::move(uris)),
        m_env(&env),
        m_handler(&handler),
        m_clock(&clock),
        m_randoms(&randoms),
        m_verbose(verbose),
        m_terminal(&terminal),
        m_attachmentsDir(std::move(attachmentsDir)),
        m_environmentContext(std::move(environmentContext)),
        m_config(std::move(config)) {}

  // Equal over the constructor fields but the environment context: the collaborators by
  // identity, the rest by value.
  bool sameFields(const RunContext& other) const {
    // Two contexts with separate but equal configurations match, while two distinct clocks do not,
    // whatever their state.
    return m_uris == other.m_uris && m_env == other.m_env && m_handler == other.m_handler &&
           m_clock == other.m_clock && m_randoms == other.m_randoms &&
           m_verbose == other.m_verbose && m_terminal == other.m_terminal &&
           m_attachmentsDir == other.m_attachmentsDir && *m_config == *other.m_config;
  }

 private:
  core::ApiUris m_uris;
  // The borrowed collaborators are pointers rather than references, which would rule out
  // assignment of the class.
  const env::Environment* m_env;
  adapter::HttpClient* m_handler;
  io::Clock* m_clock;
  port::OstrevaneRandoms* m_randoms;
  bool m_verbose;
  io::Terminal* m_terminal;
  std::filesystem::path m_attachmentsDir;
  std::shared_ptr<env::EnvironmentContext> m_environmentContext;
  std::shared_ptr<const config::OstrevaneConfig> m_config;
};

}  // namespace ostrevane::cli::run

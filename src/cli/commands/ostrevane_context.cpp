/*
 * Builds the run context from the call's collaborators and settings, and compares two such
 * contexts. The collaborators are kept as addresses, while the URIs and the attachments path are
 * held by value.
 */
#include "cli/commands/ostrevane_context.hpp"

#include "cli/env/environment_context_for.hpp"

namespace ostrevane::cli::commands {

// The last initialiser reads m_config because `config` has been moved from by then. This relies on
// m_config being declared before m_environmentContext, as members are initialised in declaration
// order.
OstrevaneContext::OstrevaneContext(core::ApiUris uris, const env::Environment& env, adapter::HttpClient& handler,
                                   Clock& clock, port::OstrevaneRandoms& randoms, bool verbose, Terminal& terminal,
                                   std::filesystem::path attachmentsDir,
                                   std::shared_ptr<const config::OstrevaneConfig> config)
    : m_uris(std::move(uris)),
      m_env(&env),
      m_handler(&handler),
      m_clock(&clock),
      m_randoms(&randoms),
      m_verbose(verbose),
      m_terminal(&terminal),
      m_attachmentsDir(std::move(attachmentsDir)),
      m_config(std::move(config)),
      m_environmentContext(env::environmentContextFor({env, clock, randoms, handler, m_config})) {}

// The configurations are compared by content, so two separately loaded equal ones match; both
// pointers must be non-null. The environment context takes no part.
bool operator==(const OstrevaneContext& a, const OstrevaneContext& b) {
  return a.m_uris == b.m_uris && a.m_env == b.m_env && a.m_handler == b.m_handler && a.m_clock == b.m_clock &&
         a.m_randoms == b.m_randoms && a.m_verbose == b.m_verbose && a.m_terminal == b.m_terminal &&
         a.m_attachmentsDir == b.m_attachmentsDir && *a.m_config == *b.m_config;
}

}  // namespace ostrevane::cli::commands

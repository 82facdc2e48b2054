#pragma once

#include <filesystem>
#include <memory>

#include "cli/github/github_client.hpp"
#include "cli/parser/command.hpp"
#include "cli/run/run_context.hpp"

namespace ostrevane::cli::run {

// The run context that the root command builds. Building it chooses the run's environment
// context once (environmentContextFor).
class OstrevaneContext final : public RunContext {
 public:
  OstrevaneContext(core::ApiUris uris, const env::Environment& env, adapter::HttpClient& handler,
                   io::Clock& clock, port::OstrevaneRandoms& randoms, bool verbose,
                   io::Terminal& terminal, std::filesystem::path attachmentsDir,
                   std::shared_ptr<const config::OstrevaneConfig> config,
                   github::GitHubClientOptions githubOptions = {});

  // Over the nine constructor fields (the collaborators by identity, the rest by value).
  friend bool operator==(const OstrevaneContext& a, const OstrevaneContext& b) {
    return a.sameFields(b);
  }
};

// The run context that the root command stored as `command`'s context object. Throws
// std::logic_error when there is none.
OstrevaneContext& ostrevaneContextOf(const parser::Command& command);

}  // namespace ostrevane::cli::run

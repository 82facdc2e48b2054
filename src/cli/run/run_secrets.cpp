#include "cli/run/run_secrets.hpp"

#include "cli/env/github/github_environment.hpp"
#include "cli/env/ostrevane_cli_environment.hpp"

namespace ostrevane::cli::run {

void registerRunSecrets(io::Terminal& terminal, adapter::HttpClient& handler,
                        const env::Environment& env, const config::OstrevaneConfig& config) {
  // The raw reads, not the accessors: a value the accessor would reject is still masked, and
  // reading here raises nothing.
  for (const std::string& name : {env::ostrevaneApiKey().name(),
                                  env::github::GitHubEnvironment::OSTREVANE_GITHUB_TOKEN.name()}) {
    if (std::optional<std::string> value = env.read(name)) {
      terminal.addSecret(*value);
    }
  }
  if (const auto& section = config.collect.githubAction; section && section->token) {
    terminal.addSecret(*section->token);
  }
  for (const std::string& secret : terminal.secrets()) {
    handler.addSecret(secret);
  }
}

}  // namespace ostrevane::cli::run

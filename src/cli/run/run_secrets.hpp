#pragma once

#include "adapter/http_client.hpp"
#include "cli/config/ostrevane_config.hpp"
#include "cli/env/environment.hpp"
#include "cli/io/terminal.hpp"

namespace ostrevane::cli::run {

// Has `terminal` mask the run's secrets wherever they would be printed: the API key
// ("OSTREVANE_API_KEY") and the GitHub token, both the configured one and the one of
// "OSTREVANE_GITHUB_TOKEN", each as the run reads it. `handler` gets the secrets that `terminal`
// masks, so that no cut of a reply body leaves a piece of a spelling that masking cannot find.
void registerRunSecrets(io::Terminal& terminal, adapter::HttpClient& handler,
                        const env::Environment& env, const config::OstrevaneConfig& config);

}  // namespace ostrevane::cli::run

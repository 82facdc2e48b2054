#pragma once

#include <string_view>

#include "cli/env/environment_variable.hpp"
#include "port/api_key.hpp"

namespace ostrevane::cli::env {

// The upload's API key: the required variable "OSTREVANE_API_KEY", made an ApiKey (its
// factory rejects the empty text: "env 'OSTREVANE_API_KEY' must be string").
const RequiredVariable<port::ApiKey>& ostrevaneApiKey();

// The request header that carries the API key's whole text.
inline constexpr std::string_view kOstrevaneApiKeyHeader = "Ostrevane-Api-Key";

}  // namespace ostrevane::cli::env

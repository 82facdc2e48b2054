/*
 * Builds the API key variable on the first call and hands out a reference to that one static
 * object.
 */
#include "cli/env/ostrevane_cli_environment.hpp"

namespace ostrevane::cli::env {

const RequiredVariable<port::ApiKey>& ostrevaneApiKey() {
  static const auto kVariable =
      valueVariable<Presence::required>("OSTREVANE_API_KEY", port::ApiKey::factory());
  return kVariable;
}

}  // namespace ostrevane::cli::env

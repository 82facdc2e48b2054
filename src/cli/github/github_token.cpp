/*
 * Builds the token's non-blank text factory once, on first use, and then shares it.
 */
#include "cli/github/github_token.hpp"

namespace ostrevane::cli::github {

const port::ValueFactory<GitHubToken>& GitHubToken::factory() {
  static const auto kFactory =
      port::nonBlankTextFactory<GitHubToken>("ostrevane.cli.github.GitHubToken");
  return kFactory;
}

}  // namespace ostrevane::cli::github

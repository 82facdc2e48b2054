#pragma once

#include <cstdint>
#include <string>

#include "cli/env/environment_variable.hpp"
#include "cli/github/github_token.hpp"
#include "port/commit_ref.hpp"
#include "port/commit_sha.hpp"
#include "port/uri.hpp"

namespace ostrevane::cli::env::github {

// The public base address of GitHub's avatar images, the avatar base of the git attributes.
inline constexpr const char* kAvatarBaseUrl = "https://avatars.githubusercontent.com/";

// The variables that GitHub Actions sets, and the job name that the job's author sets.
struct GitHubEnvironment {
  static inline const OptionalVariable<std::string> CI = textVariable<Presence::optional>("CI");
  static inline const RequiredVariable<std::string> OSTREVANE_GITHUB_JOB_NAME =
      textVariable<Presence::required>("OSTREVANE_GITHUB_JOB_NAME");
  static inline const RequiredVariable<port::Uri> GITHUB_API_URL =
      uriVariable<Presence::required>("GITHUB_API_URL");
  static inline const RequiredVariable<port::Uri> GITHUB_SERVER_URL =
      uriVariable<Presence::required>("GITHUB_SERVER_URL");
  // owner "/" repository
  static inline const RequiredVariable<std::string> GITHUB_REPOSITORY =
      textVariable<Presence::required>("GITHUB_REPOSITORY");
  static inline const OptionalVariable<std::string> GITHUB_WORKFLOW =
      textVariable<Presence::optional>("GITHUB_WORKFLOW");
  static inline const RequiredVariable<std::int64_t> GITHUB_RUN_ID =
      integerVariable<Presence::required>("GITHUB_RUN_ID");
  static inline const RequiredVariable<std::int64_t> GITHUB_RUN_ATTEMPT =
      integerVariable<Presence::required>("GITHUB_RUN_ATTEMPT");
  static inline const RequiredVariable<port::CommitRef> GITHUB_REF =
      valueVariable<Presence::required>("GITHUB_REF", port::CommitRef::factory());
  static inline const RequiredVariable<port::CommitSHA> GITHUB_SHA =
      valueVariable<Presence::required>("GITHUB_SHA", port::CommitSHA::factory());
  // The GitHub API token when the configuration names none (see the token context).
  static inline const OptionalVariable<ostrevane::cli::github::GitHubToken> OSTREVANE_GITHUB_TOKEN =
      valueVariable<Presence::optional>("OSTREVANE_GITHUB_TOKEN",
                                        ostrevane::cli::github::GitHubToken::factory());
  static inline const RequiredVariable<std::string> GITHUB_TRIGGERING_ACTOR =
      textVariable<Presence::required>("GITHUB_TRIGGERING_ACTOR");
};

}  // namespace ostrevane::cli::env::github

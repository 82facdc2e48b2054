#pragma once

#include <string>

#include "cli/env/environment_variable.hpp"
#include "port/commit_sha.hpp"
#include "port/uri.hpp"

namespace ostrevane::cli::env::gitlab {

// The predefined variables of GitLab CI that the program reads.
struct GitLabCIEnvironment {
  static inline const OptionalVariable<std::string> GITLAB_CI =
      textVariable<Presence::optional>("GITLAB_CI");
  static inline const RequiredVariable<std::string> GITLAB_USER_LOGIN =
      textVariable<Presence::required>("GITLAB_USER_LOGIN");
  static inline const RequiredVariable<port::Uri> CI_API_V4_URL =
      uriVariable<Presence::required>("CI_API_V4_URL");
  static inline const RequiredVariable<port::CommitSHA> CI_COMMIT_SHA =
      valueVariable<Presence::required>("CI_COMMIT_SHA", port::CommitSHA::factory());
  // Optional: GitLab leaves it unset in tag and merge-request pipelines, which then have no ref.
  static inline const OptionalVariable<std::string> CI_COMMIT_BRANCH =
      textVariable<Presence::optional>("CI_COMMIT_BRANCH");
  static inline const RequiredVariable<std::string> CI_JOB_NAME =
      textVariable<Presence::required>("CI_JOB_NAME");
  static inline const RequiredVariable<port::Uri> CI_JOB_URL =
      uriVariable<Presence::required>("CI_JOB_URL");
  // The pipeline identifiers are used as text, leading zeros and all.
  static inline const RequiredVariable<std::string> CI_PIPELINE_ID =
      textVariable<Presence::required>("CI_PIPELINE_ID");
  static inline const RequiredVariable<std::string> CI_PIPELINE_IID =
      textVariable<Presence::required>("CI_PIPELINE_IID");
  static inline const OptionalVariable<std::string> CI_PIPELINE_NAME =
      textVariable<Presence::optional>("CI_PIPELINE_NAME");
  // "/"-separated: the group, then the rest of the path
  static inline const RequiredVariable<std::string> CI_PROJECT_PATH =
      textVariable<Presence::required>("CI_PROJECT_PATH");
  static inline const RequiredVariable<port::Uri> CI_SERVER_URL =
      uriVariable<Presence::required>("CI_SERVER_URL");
};

}  // namespace ostrevane::cli::env::gitlab

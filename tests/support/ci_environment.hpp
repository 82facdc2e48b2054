#pragma once

// Test helper: the variables of a full GitHub Actions run and of a full GitLab CI pipeline,
// such a set with some changed or removed, and the message of the error an operation raises.

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/env/environment.hpp"

namespace ostrevane::cli::testing {

// The commit that both CI variable sets name.
inline constexpr const char* kCiSha = "0123456789abcdef0123456789abcdef01234567";

// A GitHub Actions run with every variable the environment context reads.
inline env::Environment::Entries gitHubVariables() {
  return {{"CI", "true"},
          {"GITHUB_WORKFLOW", ".github/workflows/build.yml"},
          {"GITHUB_REPOSITORY", "acme/widgets"},
          {"GITHUB_RUN_ID", "4711"},
          {"GITHUB_RUN_ATTEMPT", "2"},
          {"GITHUB_REF", "refs/heads/main"},
          {"GITHUB_SHA", kCiSha},
          {"GITHUB_TRIGGERING_ACTOR", "octocat"},
          {"GITHUB_API_URL", "https://api.github.com"},
          {"GITHUB_SERVER_URL", "https://github.com"},
          {"OSTREVANE_GITHUB_JOB_NAME", "unit-tests"}};
}

// A GitLab CI pipeline with every variable the environment context reads.
inline env::Environment::Entries gitLabVariables() {
  return {{"GITLAB_CI", "true"},
          {"GITLAB_USER_LOGIN", "alice"},
          {"CI_API_V4_URL", "https://gitlab.example/api/v4"},
          {"CI_SERVER_URL", "https://gitlab.example"},
          {"CI_PROJECT_PATH", "group/sub/app"},
          {"CI_PIPELINE_ID", "00123"},
          {"CI_PIPELINE_IID", "7"},
          {"CI_PIPELINE_NAME", "Nightly build"},
          {"CI_JOB_NAME", "unit-tests"},
          {"CI_JOB_URL", "https://gitlab.example/group/sub/app/-/jobs/99"},
          {"CI_COMMIT_SHA", "fedcba9876543210fedcba9876543210fedcba98"},
          {"CI_COMMIT_BRANCH", "main"}};
}

using VariableChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// `entries` with `changes` applied in order: a value replaces the variable, nullopt removes it.
inline env::Environment environmentWith(env::Environment::Entries entries,
                                        const VariableChanges& changes) {
  for (const auto& [name, value] : changes) {
    std::erase_if(entries, [&](const auto& entry) { return entry.first == name; });
    if (value) {
      entries.emplace_back(name, *value);
    }
  }
  return env::Environment(std::move(entries));
}

// The message of the error that `operation` raises, or "no error".
inline std::string errorOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "no error";
}

}  // namespace ostrevane::cli::testing

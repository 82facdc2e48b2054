#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "cli/config/ostrevane_config.hpp"
#include "cli/env/environment.hpp"
#include "cli/env/environment_context.hpp"
#include "cli/github/github_client.hpp"
#include "cli/io/clock.hpp"

namespace ostrevane::adapter {
class HttpClient;
}
namespace ostrevane::port {
class OstrevaneRandoms;
}

namespace ostrevane::cli::env {

// What a candidate form is built from; the objects live for the whole call.
struct EnvironmentContextInputs {
  const Environment& env;
  io::Clock& clock;
  port::OstrevaneRandoms& randoms;
  adapter::HttpClient& handler;
  std::shared_ptr<const config::OstrevaneConfig> config;
  // Shows one verbose line of the run (nothing in a run that is not verbose).
  std::function<void(std::string_view message)> logVerbose{};
  // Shows one line on standard error (in every run).
  std::function<void(std::string_view message)> notice{};
  // The GitHub API client's retries, reply bound and short-call bound.
  cli::github::GitHubClientOptions githubOptions{};
};

// Builds one candidate form; building only stores the inputs, nothing is read yet.
using EnvironmentContextCandidate =
    std::function<std::unique_ptr<EnvironmentContext>(const EnvironmentContextInputs&)>;

// The CI forms in the order they are tried: GitHub Actions with an API token, GitHub
// Actions, GitLab CI. A CI form is added by one line in environment_context_for.cpp.
const std::vector<EnvironmentContextCandidate>& ciEnvironmentContexts();

// Chooses the run's form: the first CI form whose matchesEnvironment() answers true, else
// the no-CI form. Errors of matchesEnvironment() pass through unchanged.
std::shared_ptr<EnvironmentContext> environmentContextFor(const EnvironmentContextInputs& inputs);

// The same over an explicit candidate list (the no-CI form is still the last resort).
std::shared_ptr<EnvironmentContext> environmentContextFor(
    const EnvironmentContextInputs& inputs,
    const std::vector<EnvironmentContextCandidate>& candidates);

}  // namespace ostrevane::cli::env

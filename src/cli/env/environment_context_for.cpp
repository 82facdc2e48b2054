/*
 * Builds every candidate form from the same inputs and hands back the first that says it matches
 * the environment. The one-argument function passes the built-in list to the two-argument one,
 * which falls back to the no-op form. Because the first match wins, list order settles which form
 * serves an environment that several would accept.
 */
#include "cli/env/environment_context_for.hpp"

#include "cli/env/github/github_action_environment_context.hpp"
#include "cli/env/github/github_action_with_token_environment_context.hpp"
#include "cli/env/gitlab/gitlab_ci_environment_context.hpp"
#include "cli/env/no_op_environment_context.hpp"

namespace ostrevane::cli::env {

const std::vector<EnvironmentContextCandidate>& ciEnvironmentContexts() {
  // In the order tried. Each entry: [](const EnvironmentContextInputs& in) {
  //   return std::make_unique<SomeCiEnvironmentContext>(in.env, ...); }
  static const std::vector<EnvironmentContextCandidate> kCandidates = {
      [](const EnvironmentContextInputs& in) -> std::unique_ptr<EnvironmentContext> {
        // Must stand before the plain GitHub form: it matches on the same two variables plus an
        // enabled token, so in the other order the plain form would win each time.
        return std::make_unique<github::GitHubActionWithTokenEnvironmentContext>(
            in.env, in.clock, in.randoms, in.handler, in.config, github::GitHubEventMakers{},
            in.logVerbose, in.notice, in.githubOptions);
      },
      [](const EnvironmentContextInputs& in) -> std::unique_ptr<EnvironmentContext> {
        return std::make_unique<github::GitHubActionEnvironmentContext>(in.env);
      },
      [](const EnvironmentContextInputs& in) -> std::unique_ptr<EnvironmentContext> {
        return std::make_unique<gitlab::GitLabCIEnvironmentContext>(in.env);
      },
  };
  return kCandidates;
}

std::shared_ptr<EnvironmentContext> environmentContextFor(const EnvironmentContextInputs& inputs) {
  return environmentContextFor(inputs, ciEnvironmentContexts());
}

std::shared_ptr<EnvironmentContext> environmentContextFor(
    const EnvironmentContextInputs& inputs,
    const std::vector<EnvironmentContextCandidate>& candidates) {
  // All candidates are created first (cheap: they only store the inputs), then asked in order.
  std::vector<std::unique_ptr<EnvironmentContext>> created;
  created.reserve(candidates.size());
  for (const auto& candidate : candidates) {
    created.push_back(candidate(inputs));
  }
  for (auto& context : created) {
    if (context->matchesEnvironment()) {
      // Ownership moves to the caller; the candidates not chosen are destroyed with the vector on
      // return.
      return std::shared_ptr<EnvironmentContext>(std::move(context));
    }
  }
  // Also the answer for an empty candidate list.
  return std::make_shared<NoOpEnvironmentContext>();
}

}  // namespace ostrevane::cli::env

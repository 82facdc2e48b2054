/*
 * Holds one job of a workflow run and its steps as typed records decoded from GitHub's JSON. A
 * field's type sets how strict reading is: a std::optional may be missing, the others are
 * required. Jobs own their steps by value, so comparing, printing or hashing a job takes in its
 * steps too.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "cli/github/github_model.hpp"
#include "cli/github/github_workflow_run.hpp"
#include "port/uri.hpp"
#include "util/instant.hpp"
#include "util/json_record.hpp"

namespace ostrevane::cli::github {

// One step of a job; `number` counts the job's steps from 1.
struct GitHubWorkflowJobStep {
  static constexpr std::string_view kName = "GitHubWorkflowJobStep";

  std::string name;
  GitHubWorkflowStatus status;
  std::optional<GitHubConclusion> conclusion;
  // Also an offset in milliseconds that keeps steps in order in WorkflowJobDataEvents: with both
  // times at 1000 ms, step 3 runs from 1003 to 1004 and step 4 from 1004 to 1005.
  std::int32_t number;
  std::optional<util::Instant> started_at;
  std::optional<util::Instant> completed_at;

  static constexpr auto jsonMembers() {
    using S = GitHubWorkflowJobStep;
    // The order here is the order of the text form, as in "GitHubWorkflowJobStep(name=Build,
    // status=queued, conclusion=null, number=2, ...". A field left out would be neither read nor
    // printed nor hashed, yet operator== would still compare it.
    return std::tuple{util::member("name", &S::name),
                      util::member("status", &S::status),
                      util::member("conclusion", &S::conclusion),
                      util::member("number", &S::number),
                      util::member("started_at", &S::started_at),
                      util::member("completed_at", &S::completed_at)};
  }

  std::string toString() const { return modelText(*this); }
  bool operator==(const GitHubWorkflowJobStep&) const = default;
};

// One job of a run attempt. A JSON null among `steps` is left out.
struct GitHubWorkflowJob {
  static constexpr std::string_view kName = "GitHubWorkflowJob";

  // Read by no flow, so not required (GitHub sends a null `head_branch` for some runs); the
  // same for `run_id`, `run_attempt` and `head_sha`.
  std::optional<std::int64_t> id;
  std::string name;
  // Required, since the events' relatedTo is built from it.
  std::string workflow_name;
  std::optional<std::int64_t> run_id;
  std::optional<std::int64_t> run_attempt;
  std::optional<std::string> head_sha;
  std::optional<std::string> head_branch;
  port::Uri url;
  port::Uri html_url;
  // Required because a step without its own start falls back to it.
  util::Instant started_at;
  // When absent, the job's event ends at its steps' latest end, or at the caller's fallback time
  // if there are no steps.
  std::optional<util::Instant> completed_at;
  GitHubWorkflowStatus status;
  std::optional<GitHubConclusion> conclusion;
  std::vector<GitHubWorkflowJobStep> steps;

  static constexpr auto jsonMembers() {
    using J = GitHubWorkflowJob;
    return std::tuple{util::member("id", &J::id),
                      util::member("name", &J::name),
                      util::member("workflow_name", &J::workflow_name),
                      util::member("run_id", &J::run_id),
                      util::member("run_attempt", &J::run_attempt),
                      util::member("head_sha", &J::head_sha),
                      util::member("head_branch", &J::head_branch),
                      util::member("url", &J::url),
                      util::member("html_url", &J::html_url),
                      util::member("started_at", &J::started_at),
                      util::member("completed_at", &J::completed_at),
                      util::member("status", &J::status),
                      util::member("conclusion", &J::conclusion),
                      util::member("steps", &J::steps)};
  }

  // Steps print through their own toString(), inside "steps=[...]"; a job without steps shows
  // "steps=[]".
  std::string toString() const { return modelText(*this); }
  bool operator==(const GitHubWorkflowJob&) const = default;
};

using GitHubWorkflowJobJsonAdapter = util::JsonAdapter<GitHubWorkflowJob>;
using GitHubWorkflowJobStepJsonAdapter = util::JsonAdapter<GitHubWorkflowJobStep>;

}  // namespace ostrevane::cli::github

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "cli/github/github_model.hpp"
#include "cli/github/github_repository.hpp"
#include "cli/github/github_sender.hpp"
#include "core/build_descriptor.hpp"
#include "core/module_descriptor.hpp"
#include "core/project_descriptor.hpp"
#include "port/commit_ref.hpp"
#include "port/commit_sha.hpp"
#include "port/uri.hpp"
#include "util/instant.hpp"
#include "util/json_enum.hpp"
#include "util/json_record.hpp"

namespace ostrevane::cli::github {

// The constant names are GitHub's wire names.
enum class GitHubWorkflowStatus { requested, in_progress, queued, completed, pending, waiting };

// The unnamed parameter serves only to choose the overload, so each enum can have its own table
// under the same function name.
constexpr auto jsonConstants(GitHubWorkflowStatus) {
  using enum GitHubWorkflowStatus;
  return util::constants<GitHubWorkflowStatus>({{requested, "requested"},
                                                {in_progress, "in_progress"},
                                                {queued, "queued"},
                                                {completed, "completed"},
                                                {pending, "pending"},
                                                {waiting, "waiting"}});
}

// How a finished run, job or step ended. The records hold it as an optional, because GitHub sends
// null until the work has completed.
enum class GitHubConclusion {
  startup_failure,
  success,
  failure,
  neutral,
  cancelled,
  timed_out,
  action_required,
  stale,
  skipped
};

constexpr auto jsonConstants(GitHubConclusion) {
  using enum GitHubConclusion;
  // These strings are what is matched in the JSON and printed by modelText, so a new constant
  // needs an entry here as well as in the enum.
  return util::constants<GitHubConclusion>({{startup_failure, "startup_failure"},
                                            {success, "success"},
                                            {failure, "failure"},
                                            {neutral, "neutral"},
                                            {cancelled, "cancelled"},
                                            {timed_out, "timed_out"},
                                            {action_required, "action_required"},
                                            {stale, "stale"},
                                            {skipped, "skipped"}});
}

// The action of a workflow-run webhook; readable, but no record holds one.
enum class GitHubWorkflowRunAction { created, completed, requested, rerequested, in_progress };

// Three of these names, completed, requested and in_progress, also exist in GitHubWorkflowStatus.
// The using enum stays inside the function body, so the two sets do not clash.
constexpr auto jsonConstants(GitHubWorkflowRunAction) {
  using enum GitHubWorkflowRunAction;
  return util::constants<GitHubWorkflowRunAction>({{created, "created"},
                                                   {completed, "completed"},
                                                   {requested, "requested"},
                                                   {rerequested, "rerequested"},
                                                   {in_progress, "in_progress"}});
}

// One workflow run, as GitHub answers "GET /repos/{owner}/{repo}/actions/runs/{id}".
struct GitHubWorkflowRun {
  static constexpr std::string_view kName = "GitHubWorkflowRun";

  std::int64_t id;
  // Read by no flow, so not required; the same for `event` and `run_number`.
  std::optional<std::int64_t> workflow_id;
  std::string name;
  std::optional<std::string> event;
  std::string head_branch;
  GitHubSender triggering_actor;
  std::string head_sha;
  port::Uri html_url;
  port::Uri url;
  std::optional<std::int64_t> run_number;
  std::int64_t run_attempt;
  util::Instant run_started_at;
  util::Instant updated_at;
  GitHubWorkflowStatus status;
  std::optional<GitHubConclusion> conclusion;
  // The source of repoPath(), project() and, through project(), of module() and build(); its
  // owner's login and its name are what count there, not the optional full_name.
  GitHubRepository repository;

  static constexpr auto jsonMembers() {
    using R = GitHubWorkflowRun;
    // The keys equal the field names, and the order here is the order of the text form. As the
    // hash is made from that text, reordering entries changes the hash too.
    return std::tuple{util::member("id", &R::id),
                      util::member("workflow_id", &R::workflow_id),
                      util::member("name", &R::name),
                      util::member("event", &R::event),
                      util::member("head_branch", &R::head_branch),
                      util::member("triggering_actor", &R::triggering_actor),
                      util::member("head_sha", &R::head_sha),
                      util::member("html_url", &R::html_url),
                      util::member("url", &R::url),
                      util::member("run_number", &R::run_number),
                      util::member("run_attempt", &R::run_attempt),
                      util::member("run_started_at", &R::run_started_at),
                      util::member("updated_at", &R::updated_at),
                      util::member("status", &R::status),
                      util::member("conclusion", &R::conclusion),
                      util::member("repository", &R::repository)};
  }

  // The run's coordinates, read from its fields afresh on every call. The factories' errors
  // pass: an empty owner login or repository name fails project(), module() and build(), an
  // empty head_sha fails sha().

  // The owner's login, "/", the repository's name; unchecked.
  std::string repoPath() const;
  // The owner's login and the repository's name.
  core::ProjectDescriptor project() const;
  // project() with ModuleId::moduleIdFrom of the run's name.
  core::ModuleDescriptor module() const;
  // module() with the build "<id>_<run_attempt>".
  core::BuildDescriptor build() const;
  // "refs/heads/" + head_branch.
  port::CommitRef ref() const;
  // head_sha, unchanged.
  port::CommitSHA sha() const;

  std::string toString() const { return modelText(*this); }
  // Compares every field, updated_at and status among them, so two replies about the same run
  // taken at different times can be unequal. To ask whether they mean the same attempt, compare id
  // and run_attempt.
  bool operator==(const GitHubWorkflowRun&) const = default;
};

using GitHubWorkflowRunJsonAdapter = util::JsonAdapter<GitHubWorkflowRun>;
using GitHubWorkflowStatusJsonAdapter = util::JsonAdapter<GitHubWorkflowStatus>;
using GitHubConclusionJsonAdapter = util::JsonAdapter<GitHubConclusion>;
using GitHubWorkflowRunActionJsonAdapter = util::JsonAdapter<GitHubWorkflowRunAction>;

}  // namespace ostrevane::cli::github

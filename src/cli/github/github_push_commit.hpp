/*
 * Models a pushed commit and an organisation as plain values that own all their data. A commit
 * nests two GitHubCommitUser records, whose own texts appear inside its text form and so also
 * count in its hash.
 */
#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "cli/github/github_commit_user.hpp"
#include "cli/github/github_model.hpp"
#include "port/commit_sha.hpp"
#include "util/instant.hpp"
#include "util/json_record.hpp"
#include "util/value_type_mappings.hpp"

// Two records of GitHub's webhook payloads that the codec can read; no flow reads them.
namespace ostrevane::cli::github {

struct GitHubOrganisation {
  static constexpr std::string_view kName = "GitHubOrganisation";

  std::string login;

  static constexpr auto jsonMembers() {
    return std::tuple{util::member("login", &GitHubOrganisation::login)};
  }

  std::string toString() const { return modelText(*this); }
  bool operator==(const GitHubOrganisation&) const = default;
};

// One commit of a push; `added`, `removed` and `modified` are file paths.
struct GitHubPushCommit {
  static constexpr std::string_view kName = "GitHubPushCommit";

  // Already a CommitSHA, unlike GitHubWorkflowRun::head_sha, which stays plain text until sha()
  // converts it.
  port::CommitSHA id;
  std::string message;
  util::Instant timestamp;
  // In git the author wrote the change and the committer recorded it; the two differ after a
  // rebase or cherry-pick, for example.
  GitHubCommitUser author;
  GitHubCommitUser committer;
  // The text form joins paths with ", " and without quotes, so the lists {"a, b"} and {"a", "b"}
  // both print as [a, b]. Records that differ only in this way share a hash, and operator== tells
  // them apart.
  std::vector<std::string> added;
  std::vector<std::string> removed;
  std::vector<std::string> modified;

  static constexpr auto jsonMembers() {
    return std::tuple{util::member("id", &GitHubPushCommit::id),
                      util::member("message", &GitHubPushCommit::message),
                      util::member("timestamp", &GitHubPushCommit::timestamp),
                      util::member("author", &GitHubPushCommit::author),
                      util::member("committer", &GitHubPushCommit::committer),
                      util::member("added", &GitHubPushCommit::added),
                      util::member("removed", &GitHubPushCommit::removed),
                      util::member("modified", &GitHubPushCommit::modified)};
  }

  std::string toString() const { return modelText(*this); }
  bool operator==(const GitHubPushCommit&) const = default;
};

using GitHubOrganisationJsonAdapter = util::JsonAdapter<GitHubOrganisation>;
using GitHubPushCommitJsonAdapter = util::JsonAdapter<GitHubPushCommit>;

}  // namespace ostrevane::cli::github

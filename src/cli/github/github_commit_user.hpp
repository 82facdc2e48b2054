/*
 * Models the name, e-mail and date that git stores for a person in a commit, as opposed to the
 * account record GitHubSender. Reading, text form and hash all go by jsonMembers.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "cli/github/github_model.hpp"
#include "util/instant.hpp"
#include "util/json_record.hpp"

namespace ostrevane::cli::github {

// A git identity inside a commit: its author or committer.
struct GitHubCommitUser {
  static constexpr std::string_view kName = "GitHubCommitUser";

  std::optional<std::string> username;
  std::string name;
  std::optional<std::string> email;
  std::optional<util::Instant> date;

  static constexpr auto jsonMembers() {
    // A field missing from this list would still be compared by operator== but be neither read nor
    // printed.
    return std::tuple{util::member("username", &GitHubCommitUser::username),
                      util::member("name", &GitHubCommitUser::name),
                      util::member("email", &GitHubCommitUser::email),
                      util::member("date", &GitHubCommitUser::date)};
  }

  std::string toString() const { return modelText(*this); }
  bool operator==(const GitHubCommitUser&) const = default;
};

using GitHubCommitUserJsonAdapter = util::JsonAdapter<GitHubCommitUser>;

}  // namespace ostrevane::cli::github

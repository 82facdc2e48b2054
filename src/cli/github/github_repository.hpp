#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "cli/github/github_model.hpp"
#include "port/uri.hpp"
#include "util/json_record.hpp"

namespace ostrevane::cli::github {

// The owner of a repository; `type` is GitHub's kind of account ("User", "Organization").
struct GitHubOwner {
  static constexpr std::string_view kName = "GitHubOwner";

  std::string login;
  // Read by no flow, so not required.
  std::optional<std::string> type;

  static constexpr auto jsonMembers() {
    return std::tuple{util::member("login", &GitHubOwner::login),
                      util::member("type", &GitHubOwner::type)};
  }

  std::string toString() const { return modelText(*this); }
  bool operator==(const GitHubOwner&) const = default;
};

// A repository. `commits_url` is a URI template as GitHub sends it
// (".../commits{/sha}"), kept as the URI it splits into.
struct GitHubRepository {
  static constexpr std::string_view kName = "GitHubRepository";

  std::string name;
  std::optional<std::string> full_name;
  GitHubOwner owner;
  // Read by no flow, so not required; the same for `commits_url`.
  std::optional<port::Uri> html_url;
  std::optional<port::Uri> commits_url;

  static constexpr auto jsonMembers() {
    return std::tuple{util::member("name", &GitHubRepository::name),
                      util::member("full_name", &GitHubRepository::full_name),
                      util::member("owner", &GitHubRepository::owner),
                      util::member("html_url", &GitHubRepository::html_url),
                      util::member("commits_url", &GitHubRepository::commits_url)};
  }

  std::string toString() const { return modelText(*this); }
  bool operator==(const GitHubRepository&) const = default;
};

using GitHubOwnerJsonAdapter = util::JsonAdapter<GitHubOwner>;
using GitHubRepositoryJsonAdapter = util::JsonAdapter<GitHubRepository>;

}  // namespace ostrevane::cli::github

/*
 * Models a GitHub account as a plain value, with login and avatar required and the other fields
 * optional. It is nested in GitHubWorkflowRun as the triggering actor, so its text becomes part of
 * the run's text and hash.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "cli/github/github_model.hpp"
#include "port/uri.hpp"
#include "util/json_record.hpp"

namespace ostrevane::cli::github {

// A GitHub account: the run's triggering actor, a commit's author and committer accounts.
struct GitHubSender {
  static constexpr std::string_view kName = "GitHubSender";

  std::string login;
  port::Uri avatar_url;
  std::optional<port::Uri> url;
  std::optional<port::Uri> html_url;
  std::optional<std::string> email;

  static constexpr auto jsonMembers() {
    // The text form follows this order, and the hash is taken from the text, so moving an entry
    // changes both. An absent e-mail prints as "email=null".
    return std::tuple{util::member("login", &GitHubSender::login),
                      util::member("avatar_url", &GitHubSender::avatar_url),
                      util::member("url", &GitHubSender::url),
                      util::member("html_url", &GitHubSender::html_url),
                      util::member("email", &GitHubSender::email)};
  }

  std::string toString() const { return modelText(*this); }
  bool operator==(const GitHubSender&) const = default;
};

using GitHubSenderJsonAdapter = util::JsonAdapter<GitHubSender>;

}  // namespace ostrevane::cli::github

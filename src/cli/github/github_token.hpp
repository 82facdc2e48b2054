#pragma once

#include <string>

#include "port/value_factory.hpp"

namespace ostrevane::cli::github {

// A GitHub API token. Non-blank text. A secret, like port::ApiKey: it has no text form, no
// stream operator and no JSON mapping; `revealForHeader` is the one way to its text, for the
// "Authorization" request header only. The base is private, so code written for any value
// (which may print it) cannot take one.
class GitHubToken final : private port::Value<GitHubToken, std::string> {
 public:
  using Value::of;
  using Value::ofOrNull;
  using Value::parse;
  using Value::Primitive;
  using Value::Value;
  // Rejects blank text with the value-type error, which never repeats the text.
  static const port::ValueFactory<GitHubToken>& factory();

  const std::string& revealForHeader() const noexcept { return Value::value(); }

  friend bool operator==(const GitHubToken& a, const GitHubToken& b) noexcept {
    return a.revealForHeader() == b.revealForHeader();
  }
};

}  // namespace ostrevane::cli::github

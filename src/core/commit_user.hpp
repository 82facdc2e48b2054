/*
 * Holds a commit's author or committer as a value with a required name and an optional username
 * and email, which is listed for JSON, compared and hashed by those three members.
 */
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <tuple>

#include "util/json_record.hpp"

namespace ostrevane::core {

// An author or committer of a commit.
class CommitUser {
 public:
  CommitUser(std::optional<std::string> username, std::string name,
             std::optional<std::string> email)
      : m_username(std::move(username)), m_name(std::move(name)), m_email(std::move(email)) {}

  // The accessors return references into this object, so a caller that outlives it has to copy the
  // value.
  const std::optional<std::string>& username() const noexcept { return m_username; }
  const std::string& name() const noexcept { return m_name; }
  const std::optional<std::string>& email() const noexcept { return m_email; }

  // The JSON members, in declaration order.
  static constexpr auto jsonMembers() {
    return std::tuple{util::member("username", &CommitUser::username),
                      util::member("name", &CommitUser::name),
                      util::member("email", &CommitUser::email)};
  }

  // Compares text exactly, so names that differ only in case belong to different users.
  bool operator==(const CommitUser&) const = default;

 private:
  std::optional<std::string> m_username;
  std::string m_name;
  std::optional<std::string> m_email;
};

}  // namespace ostrevane::core

template <>
struct std::hash<ostrevane::core::CommitUser> {
  std::size_t operator()(const ostrevane::core::CommitUser& user) const noexcept;
};

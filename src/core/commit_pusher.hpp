/*
 * Holds the pusher of a commit as a value that is filled by its constructor and read through const
 * accessors. The constructor, the JSON list and the hash each name the members one by one, so a
 * new member must be added to them by hand, while the defaulted equality picks it up by itself. A
 * member left out of the hash only costs more collisions; one left out of the JSON list is lost
 * there.
 */
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <tuple>

#include "port/uri.hpp"
#include "util/json_record.hpp"

namespace ostrevane::core {

// The person who pushed a commit, with the addresses of their profile page and picture.
class CommitPusher {
 public:
  // Arguments are taken by value and moved in, so temporaries are not copied. Nothing is checked:
  // an empty name is stored as given.
  CommitPusher(std::optional<std::string> username, std::string name,
               std::optional<std::string> email, std::optional<port::Uri> url,
               std::optional<port::Uri> avatarUrl)
      : m_username(std::move(username)),
        m_name(std::move(name)),
        m_email(std::move(email)),
        m_url(std::move(url)),
        m_avatarUrl(std::move(avatarUrl)) {}

  const std::optional<std::string>& username() const noexcept { return m_username; }
  const std::string& name() const noexcept { return m_name; }
  const std::optional<std::string>& email() const noexcept { return m_email; }
  const std::optional<port::Uri>& url() const noexcept { return m_url; }
  const std::optional<port::Uri>& avatarUrl() const noexcept { return m_avatarUrl; }

  // The JSON members, in declaration order.
  static constexpr auto jsonMembers() {
    return std::tuple{util::member("username", &CommitPusher::username),
                      util::member("name", &CommitPusher::name),
                      util::member("email", &CommitPusher::email),
                      util::member("url", &CommitPusher::url),
                      util::member("avatarUrl", &CommitPusher::avatarUrl)};
  }

  // An absent member equals only another absent one, so a pusher without an email differs from one
  // whose email is an empty string.
  bool operator==(const CommitPusher&) const = default;

 private:
  std::optional<std::string> m_username;
  std::string m_name;
  std::optional<std::string> m_email;
  std::optional<port::Uri> m_url;
  std::optional<port::Uri> m_avatarUrl;
};

}  // namespace ostrevane::core

template <>
struct std::hash<ostrevane::core::CommitPusher> {
  std::size_t operator()(const ostrevane::core::CommitPusher& pusher) const noexcept;
};

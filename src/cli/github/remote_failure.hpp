#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace ostrevane::cli::github {

// An HTTP status as the HTTP client reports it: the code and a reason phrase, which is
// empty for a reply from a server and the client's own text for a made-up reply
// ("Client Error: Connection Refused").
struct HttpStatus {
  int code = 0;
  std::string reason{};

  // The code, one blank, the reason: "404 ".
  std::string toString() const;
  bool operator==(const HttpStatus&) const = default;
};

// A GitHub REST call answered with a status outside 200 to 299.
struct RemoteFailure {
  std::string method{};
  // The call's path, without scheme, host or the API base's path; for a call that has a query
  // (a page of jobs), "?" and the query follow.
  std::string uri{};
  HttpStatus status{};
  // The reply body as text.
  std::string message{};

  // "RemoteFailure(method=GET, uri=/repos/acme/shop/actions/runs/42, status=404 , message=…)"
  std::string toString() const;
  bool operator==(const RemoteFailure&) const = default;
};

// The result of a GitHub REST call: the decoded reply, or the remote failure.
template <class T>
class GitHubResult {
 public:
  static GitHubResult success(T value) {
    return GitHubResult(std::in_place_index<0>, std::move(value));
  }
  static GitHubResult failure(RemoteFailure failure) {
    return GitHubResult(std::in_place_index<1>, std::move(failure));
  }

  bool isSuccess() const noexcept { return m_state.index() == 0; }
  bool isFailure() const noexcept { return m_state.index() == 1; }

  // The success's value; throws std::logic_error for a failure.
  const T& value() const {
    if (const auto* held = std::get_if<0>(&m_state)) return *held;
    throw std::logic_error("value() of a failed result: " + toString());
  }
  // The failure; throws std::logic_error for a success.
  const RemoteFailure& failure() const {
    if (const auto* held = std::get_if<1>(&m_state)) return *held;
    throw std::logic_error("failure() of a successful result");
  }

  // "Failure(reason=" + the remote failure's text + ")" for a failure; "Success" otherwise.
  std::string toString() const {
    return isSuccess() ? std::string("Success") : "Failure(reason=" + failure().toString() + ")";
  }

  bool operator==(const GitHubResult&) const = default;

 private:
  template <std::size_t I, class A>
  GitHubResult(std::in_place_index_t<I> index, A&& held) : m_state(index, std::forward<A>(held)) {}

  std::variant<T, RemoteFailure> m_state;
};

}  // namespace ostrevane::cli::github

template <>
struct std::hash<ostrevane::cli::github::RemoteFailure> {
  std::size_t operator()(const ostrevane::cli::github::RemoteFailure& failure) const noexcept;
};

#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "adapter/http_client.hpp"
#include "cli/github/github_token.hpp"
#include "cli/github/non_null_github_action.hpp"
#include "cli/github/remote_failure.hpp"
#include "port/uri.hpp"

namespace ostrevane::cli::github {

// How the GitHub client copes with the API's transient faults, and how much it reads.
struct GitHubClientOptions {
  // Attempts of one GET in all, the first one included.
  int attempts = 3;
  // The wait before the second attempt; each later wait is twice the one before.
  std::chrono::milliseconds firstWait = std::chrono::seconds(1);
  // A reply's "Retry-After" (whole seconds) up to this is waited for in place of the wait. A
  // longer one is not waited for: the call ends with that reply.
  std::chrono::milliseconds maxRetryAfter = std::chrono::seconds(10);
  // The longest 2xx reply body read: a page of 100 jobs with their steps, or a commit with its
  // patches, runs to megabytes.
  std::size_t maxBodySize = 64 * 1024 * 1024;
  // The bound of a call, attempts and waits included, that a command waits on before it can
  // start its real work (`trace` reading the run).
  std::chrono::milliseconds shortCallBound = std::chrono::seconds(15);
};

// Sends GitHub REST calls with the token through the run's HTTP client. Every request
// carries exactly two headers of its own, "Authorization: token <token>" and
// "Accept: application/vnd.github.v3+json", and goes only to the API base's scheme, host
// and port. The client has no text form; the token appears in no message it makes.
class GitHubClient {
 public:
  // Receives one verbose line (the caller decides whether and where it is shown).
  using VerboseLog = std::function<void(std::string_view message)>;

  // `http` must outlive the client. The base is not checked here: a base without scheme
  // or host makes every send fail with the HTTP client's transport error.
  // `notice` receives the lines that every run shows (on standard error).
  GitHubClient(GitHubToken token, port::Uri apiBase, adapter::HttpClient& http,
               VerboseLog verbose = {}, GitHubClientOptions options = {}, VerboseLog notice = {});

  // The call's request sent as `send` does, its reply mapped by the call's reply mapping.
  template <class R>
  GitHubResult<R> perform(const NonNullGitHubAction<R>& action) {
    const GitHubRequest request = action.toRequest();
    return action.mapReply(request.method, request.path, send(request));
  }

  // Sends `request` resolved against the API base: the base's scheme, host and port; the
  // base's path without one trailing "/", "/", and the request's path without one leading
  // "/" (a blank request path leaves the base's path as it is); the base's query, then the
  // request's, joined by "&". Redirects are not followed.
  //
  // A transient fault is tried again, up to the options' attempts, with one verbose line each:
  // a connection that ends without a (whole) reply, a status of 500, 502, 503 or 504 (the HTTP
  // client's made-up replies for an unknown host, a refused connection and a time-out
  // included), 429, and 403 with "x-ratelimit-remaining: 0". The reply of the last attempt is
  // returned (the error of a lost connection thrown); so is one whose "Retry-After" asks for a
  // longer wait than the options allow, and the last one in reach of a deadline. The HTTP
  // client's other errors pass through. Its transport errors (a lost connection, a 2xx body over
  // the options' bound, a failed TLS handshake ...) keep their kind and text, followed by
  // " (GET <path and query>)": the request sent.
  adapter::HttpResponse send(const GitHubRequest& request);

  // Whether `address` has the API base's scheme and host (both without regard to ASCII case)
  // and port (the scheme's default when none is written).
  bool isOnApiOrigin(const port::Uri& address) const;

  // Sends a GET to `address` as it is written, with the two headers. Throws
  // std::invalid_argument, sending nothing, when the address is not on the API's origin:
  // the token goes to no other host.
  adapter::HttpResponse sendWithinApi(std::string_view address);

  void logVerbose(std::string_view message) const;
  void notice(std::string_view message) const;

  const GitHubClientOptions& options() const noexcept { return m_options; }

  // While it lives, the client's requests, their attempts and waits, end within `bound` from
  // its making: a request that reaches the deadline ends as the HTTP client's time-out.
  class Deadline {
   public:
    Deadline(GitHubClient& client, std::chrono::milliseconds bound);
    ~Deadline();
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

   private:
    GitHubClient& m_client;
    std::optional<std::chrono::steady_clock::time_point> m_outer;
  };

  // The URI `send` sends `request` to (for messages and tests).
  std::string resolve(const GitHubRequest& request) const;

 private:
  // `target` is the path and query of `uri`, for messages.
  adapter::HttpResponse sendTo(const std::string& method, const std::string& uri,
                               const std::string& target);

  GitHubToken m_token;
  port::Uri m_apiBase;
  adapter::HttpClient& m_http;
  VerboseLog m_verbose;
  GitHubClientOptions m_options;
  VerboseLog m_notice;
  std::optional<std::chrono::steady_clock::time_point> m_deadline{};
};

}  // namespace ostrevane::cli::github

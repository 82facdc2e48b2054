#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "adapter/http_client.hpp"
#include "cli/github/github_token.hpp"
#include "cli/github/non_null_github_action.hpp"
#include "cli/github/remote_failure.hpp"
#include "port/uri.hpp"

namespace ostrevane::cli::github {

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
  GitHubClient(GitHubToken token, port::Uri apiBase, adapter::HttpClient& http,
               VerboseLog verbose = {});

  // The call's request sent as `send` does, its reply mapped by the call's reply mapping.
  template <class R>
  GitHubResult<R> perform(const NonNullGitHubAction<R>& action) {
    const GitHubRequest request = action.toRequest();
    return action.mapReply(request.method, request.path, send(request));
  }

  // Sends `request` resolved against the API base: the base's scheme, host and port; the
  // base's path without one trailing "/", "/", and the request's path without one leading
  // "/" (a blank request path leaves the base's path as it is); the base's query, then the
  // request's, joined by "&". Redirects are not followed. The HTTP client's errors pass
  // through (HttpTransportError and the rest); a refused connection or a time-out comes
  // back as its made-up reply.
  adapter::HttpResponse send(const GitHubRequest& request);

  // Whether `address` has the API base's scheme and host (both without regard to ASCII case)
  // and port (the scheme's default when none is written).
  bool isOnApiOrigin(const port::Uri& address) const;

  // Sends a GET to `address` as it is written, with the two headers. Throws
  // std::invalid_argument, sending nothing, when the address is not on the API's origin:
  // the token goes to no other host.
  adapter::HttpResponse sendWithinApi(std::string_view address);

  void logVerbose(std::string_view message) const;

  // The URI `send` sends `request` to (for messages and tests).
  std::string resolve(const GitHubRequest& request) const;

 private:
  adapter::HttpResponse sendTo(const std::string& method, const std::string& uri);

  GitHubToken m_token;
  port::Uri m_apiBase;
  adapter::HttpClient& m_http;
  VerboseLog m_verbose;
};

}  // namespace ostrevane::cli::github

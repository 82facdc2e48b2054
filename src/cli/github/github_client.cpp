/*
 * Turns a call's request into an absolute URI on the API base and sends it with the token and
 * accept headers. A relative path goes through send, which resolves it first; a complete address,
 * such as a next-page link, goes through sendWithinApi, which checks its origin first. Both end in
 * sendTo, where the token is put into the header.
 */
#include "cli/github/github_client.hpp"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>

#include "text/ascii.hpp"
#include "text/whitespace.hpp"

namespace ostrevane::cli::github {
namespace {

constexpr std::string_view kAccept = "application/vnd.github.v3+json";

std::optional<std::int32_t> effectivePort(const port::Uri& uri) {
  if (uri.port()) {
    return uri.port();
  }
  const std::string scheme = text::asciiLower(uri.scheme().value_or(""));
  if (scheme == "https") {
    return 443;
  }
  if (scheme == "http") {
    return 80;
  }
  return std::nullopt;
}

}  // namespace

GitHubClient::GitHubClient(GitHubToken token, port::Uri apiBase, adapter::HttpClient& http,
                           VerboseLog verbose)
    : m_token(std::move(token)),
      m_apiBase(std::move(apiBase)),
      m_http(http),
      m_verbose(std::move(verbose)) {}

std::string GitHubClient::resolve(const GitHubRequest& request) const {
  std::string uri = m_apiBase.scheme().value_or("");
  uri += "://";
  uri += m_apiBase.host().value_or("");
  if (m_apiBase.port()) {
    uri += ':';
    uri += std::to_string(*m_apiBase.port());
  }
  // One slash is dropped on either side of the join and one put back: base path "/api/v3/" and
  // request path "/repos/a/b" give "/api/v3/repos/a/b".
  std::string_view basePath = m_apiBase.path();
  if (text::isBlank(request.path)) {
    uri += basePath;
  } else {
    if (!basePath.empty() && basePath.back() == '/') {
      basePath.remove_suffix(1);
    }
    std::string_view path = request.path;
    if (!path.empty() && path.front() == '/') {
      path.remove_prefix(1);
    }
    uri += basePath;
    uri += '/';
    uri += path;
  }
  std::string query = m_apiBase.query().value_or("");
  if (!request.query.empty()) {
    if (!query.empty()) {
      query += '&';
    }
    query += request.query;
  }
  if (!query.empty()) {
    uri += '?';
    uri += query;
  }
  return uri;
}

adapter::HttpResponse GitHubClient::send(const GitHubRequest& request) {
  return sendTo(request.method, resolve(request));
}

bool GitHubClient::isOnApiOrigin(const port::Uri& address) const {
  // An absent part matches nothing, not even another absent part, so a base without a host has no
  // address on its origin.
  const auto same = [](const std::optional<std::string>& a, const std::optional<std::string>& b) {
    return a && b && text::equalsIgnoringAsciiCase(*a, *b);
  };
  const std::optional<std::int32_t> port = effectivePort(address);
  // Two empty optionals compare equal, so the port has to be present before the comparison counts.
  return same(address.scheme(), m_apiBase.scheme()) && same(address.host(), m_apiBase.host()) &&
         port && port == effectivePort(m_apiBase);
}

adapter::HttpResponse GitHubClient::sendWithinApi(std::string_view address) {
  // Has to come before sendTo, which adds the token to whatever URI it is given.
  if (!isOnApiOrigin(port::Uri::of(address))) {
    // The address is not repeated: it may come from a reply and holds nothing of ours.
    throw std::invalid_argument("a GitHub request may go only to the API's own host");
  }
  return sendTo("GET", std::string(address));
}

void GitHubClient::logVerbose(std::string_view message) const {
  // The log defaults to an empty std::function, and calling an empty one throws
  // std::bad_function_call.
  if (m_verbose) {
    m_verbose(message);
  }
}

adapter::HttpResponse GitHubClient::sendTo(const std::string& method, const std::string& uri) {
  adapter::HttpRequest request;
  request.method = method;
  request.uri = uri;
  request.headers = {{"Authorization", "token " + m_token.revealForHeader()},
                     {"Accept", std::string(kAccept)}};
  return m_http.send(request);
}

}  // namespace ostrevane::cli::github

#include "cli/github/github_client.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include "text/ascii.hpp"
#include "text/control_characters.hpp"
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

using std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

// A reply that a later attempt may well not get: the API or a proxy before it is overloaded, or
// the client is told to slow down.
bool isTransient(const adapter::HttpResponse& reply) {
  switch (reply.status) {
    case 429:
    case 500:
    case 502:
    case 503:
    case 504:
      return true;
    case 403:
      // A 403 for lack of rights is final; one for a spent rate limit passes.
      return text::trim(reply.header("x-ratelimit-remaining").value_or("")) == "0";
    default:
      return false;
  }
}

// The wait that "Retry-After" asks for when it gives whole seconds; absent otherwise (an HTTP
// date, which GitHub does not send, counts as absent). A count of more than 9 digits, leading
// zeros aside, is longer than any wait the client takes: it comes back as the longest duration.
std::optional<milliseconds> retryAfter(const adapter::HttpResponse& reply) {
  const std::string header = reply.header("Retry-After").value_or("");
  const std::string_view value = text::trim(header);
  if (value.empty() ||
      !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const std::string_view digits =
      value.substr(std::min(value.find_first_not_of('0'), value.size()));
  if (digits.size() > 9) {
    return milliseconds::max();
  }
  return std::chrono::seconds(digits.empty() ? 0 : std::stoll(std::string(digits)));
}

// `error` of the HTTP client, of the same kind, with " (<method> <target>)" after its text: the
// HTTP client names only the origin, so the request is named here (its path and query hold
// neither user information nor the token). The target of a later page comes from a reply.
template <class Error>
Error naming(const Error& error, const std::string& method, const std::string& target) {
  return Error(std::string(error.what()) + " (" + method + " " +
               text::escapeControlCharacters(target) + ")");
}

std::string durationText(milliseconds wait) {
  if (wait.count() % 1000 == 0) {
    return std::to_string(wait.count() / 1000) + " s";
  }
  return std::to_string(wait.count()) + " ms";
}

}  // namespace

GitHubClient::GitHubClient(GitHubToken token, port::Uri apiBase, adapter::HttpClient& http,
                           VerboseLog verbose, GitHubClientOptions options, VerboseLog notice)
    : m_token(std::move(token)),
      m_apiBase(std::move(apiBase)),
      m_http(http),
      m_verbose(std::move(verbose)),
      m_options(options),
      m_notice(std::move(notice)) {}

GitHubClient::Deadline::Deadline(GitHubClient& client, milliseconds bound)
    : m_client(client), m_outer(client.m_deadline) {
  const SteadyClock::time_point deadline = SteadyClock::now() + bound;
  m_client.m_deadline = m_outer ? std::min(*m_outer, deadline) : deadline;
}

GitHubClient::Deadline::~Deadline() { m_client.m_deadline = m_outer; }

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
  const std::string uri = resolve(request);
  const port::Uri resolved = port::Uri::of(uri);
  std::string target = resolved.path();
  if (resolved.query()) {
    target += "?" + *resolved.query();
  }
  return sendTo(request.method, uri, target);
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
  if (!isOnApiOrigin(port::Uri::of(address))) {
    // The address is not repeated: it may come from a reply and holds nothing of ours.
    throw std::invalid_argument("a GitHub request may go only to the API's own host");
  }
  const port::Uri uri = port::Uri::of(address);
  std::string target = uri.path();
  if (uri.query()) {
    target += "?" + *uri.query();
  }
  return sendTo("GET", std::string(address), target);
}

void GitHubClient::logVerbose(std::string_view message) const {
  // The log defaults to an empty std::function, and calling an empty one throws
  // std::bad_function_call.
  if (m_verbose) {
    m_verbose(message);
  }
}

void GitHubClient::notice(std::string_view message) const {
  if (m_notice) {
    m_notice(message);
  }
}

adapter::HttpResponse GitHubClient::sendTo(const std::string& method, const std::string& uri,
                                           const std::string& target) {
  adapter::HttpRequest request;
  request.method = method;
  request.uri = uri;
  request.headers = {{"Authorization", "token " + m_token.revealForHeader()},
                     {"Accept", std::string(kAccept)}};
  request.maxBodySize = m_options.maxBodySize;
  milliseconds wait = m_options.firstWait;
  for (int attempt = 1;; ++attempt) {
    if (m_deadline) {
      // At least a millisecond: curl takes 0 for no bound at all.
      request.totalTimeout =
          std::max(milliseconds(1),
                   std::chrono::duration_cast<milliseconds>(*m_deadline - SteadyClock::now()));
    }
    std::optional<adapter::HttpResponse> reply;
    std::optional<adapter::HttpConnectionLostError> lost;
    std::string what;
    try {
      reply = m_http.send(request);
      if (!isTransient(*reply)) {
        return std::move(*reply);
      }
      what = "answered " + std::to_string(reply->status) +
             (reply->reason.empty() ? "" : " " + reply->reason);
    } catch (const adapter::HttpReplyTooLargeError& error) {
      throw naming(error, method, target);
    } catch (const adapter::HttpConnectionLostError& error) {
      lost = naming(error, method, target);
      what = "got no whole reply (" + std::string(error.what()) + ")";
    } catch (const adapter::HttpAbandonedError& error) {
      throw naming(error, method, target);
    } catch (const adapter::HttpTransportError& error) {
      throw naming(error, method, target);
    }
    const auto giveUp = [&]() -> adapter::HttpResponse {
      if (lost) {
        throw *lost;
      }
      return std::move(*reply);
    };
    if (attempt >= m_options.attempts) {
      return giveUp();
    }
    milliseconds pause = wait;
    if (reply) {
      if (const std::optional<milliseconds> asked = retryAfter(*reply)) {
        if (*asked > m_options.maxRetryAfter) {
          return giveUp();
        }
        pause = *asked;
      }
    }
    if (m_deadline && SteadyClock::now() + pause >= *m_deadline) {
      return giveUp();
    }
    // The target of a later page comes from a reply.
    logVerbose(text::escapeControlCharacters("GitHub API: " + method + " " + target + " " + what +
                                             "; attempt " + std::to_string(attempt + 1) + " of " +
                                             std::to_string(m_options.attempts) + " in " +
                                             durationText(pause)));
    std::this_thread::sleep_for(pause);
    wait *= 2;
  }
}

}  // namespace ostrevane::cli::github

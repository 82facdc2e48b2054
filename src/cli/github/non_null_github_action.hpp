#pragma once

#include <string>
#include <string_view>

#include "adapter/http_client.hpp"
#include "cli/github/remote_failure.hpp"
#include "text/utf8.hpp"
#include "util/json_codec.hpp"

namespace ostrevane::cli::github {

// The HTTP request of a GitHub REST call before the client adds its headers and the API
// base: a method, a path made by plain concatenation and a query (without "?", empty for
// none). There is never a body.
struct GitHubRequest {
  std::string method = "GET";
  std::string path{};
  std::string query{};

  bool operator==(const GitHubRequest&) const = default;
};

// Base of the request records: a GitHub REST call whose successful reply decodes into R
// through CoreJson.
template <class R>
class NonNullGitHubAction {
 public:
  using Model = R;

  virtual ~NonNullGitHubAction() = default;

  virtual GitHubRequest toRequest() const = 0;

  // A status of 200 to 299: the body as UTF-8 text (malformed bytes read as U+FFFD; an
  // empty body as "{}") decoded into R. The codec's errors are thrown, not returned:
  // JsonNullValueException for the JSON null, the readers' messages otherwise. Any other
  // status: the remote failure of `method` and `path` with the reply's status and body.
  static GitHubResult<R> mapReply(std::string_view method, std::string_view path,
                                  const adapter::HttpResponse& reply) {
    if (reply.status >= 200 && reply.status <= 299) {
      const std::string body =
          reply.body.empty() ? std::string("{}") : text::toValidUtf8(reply.body);
      return GitHubResult<R>::success(util::CoreJson.asA<R>(body));
    }
    return GitHubResult<R>::failure(RemoteFailure{std::string(method), std::string(path),
                                                  HttpStatus{reply.status, reply.reason},
                                                  text::toValidUtf8(reply.body)});
  }

 protected:
  NonNullGitHubAction() = default;
  NonNullGitHubAction(const NonNullGitHubAction&) = default;
  NonNullGitHubAction& operator=(const NonNullGitHubAction&) = default;
};

}  // namespace ostrevane::cli::github

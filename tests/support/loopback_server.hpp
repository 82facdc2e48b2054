#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/test_certificates.hpp"

namespace ostrevane::testing {

using NameValue = std::pair<std::string, std::string>;

// One part of a "multipart/form-data" body, as the server parsed it.
struct RecordedPart {
  std::string name{};
  std::string fileName{};
  std::string contentType{};
  std::string content{};
};

// One request as the server received it.
struct RecordedRequest {
  std::string method{};
  // The request target as sent: path and, after "?", the query.
  std::string target{};
  std::string path{};
  // The query text as sent, without "?"; empty when there is none.
  std::string query{};
  // The query's parameters in the order sent, "%XX" and "+" decoded.
  std::vector<NameValue> queryParameters{};
  std::string version{};
  // Every header sent (sorted by name, case-insensitively; repeats keep their order).
  std::vector<NameValue> headers{};
  // The body; empty for a multipart body, whose parts are in `parts` (ordered by name).
  std::string body{};
  std::vector<RecordedPart> parts{};
  // The client's port: requests sent over one connection have the same.
  int remotePort = 0;

  // The first value of the header named `name` (any case), if sent.
  std::optional<std::string> header(std::string_view name) const;
  std::size_t headerCount(std::string_view name) const;
};

// What the server answers.
struct ScriptedReply {
  int status = 200;
  std::string body = "{}";
  std::string contentType = "application/json";
  std::vector<NameValue> headers{};
  // Waits this long before answering (cut short when the server stops): for time-out tests.
  std::chrono::milliseconds delay{0};
  // Sends the body chunked, as `body` sent `repeats` times, one chunk each, waiting `chunkPause`
  // before each: for replies that trickle or run long. A `repeats` of 0 sends chunks until the
  // client stops reading or the server stops: an endless body.
  bool chunked = false;
  std::size_t repeats = 1;
  std::chrono::milliseconds chunkPause{0};
  // Closes the connection without sending anything (after `delay`): a server that drops the
  // request, which the client sees as an empty reply.
  bool closeWithoutReply = false;
};

// An HTTP (or HTTPS) server on 127.0.0.1 at a port of the system's choosing, answering every
// request of any method and path, on its own threads, until destroyed. Typical use:
//   LoopbackServer server;
//   server.enqueue({.status = 404, .body = ""});
//   ... send to server.baseUrl() + "/v1/collect/bundle?org=o" ...
//   auto requests = server.requests();
//   EXPECT_EQ(requests.at(0).queryParameters.at(0), (NameValue{"org", "o"}));
class LoopbackServer {
 public:
  // Plain HTTP.
  LoopbackServer();
  // HTTPS with the server certificate and key of `certificates`.
  explicit LoopbackServer(const TestCertificates& certificates);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const;
  // "http://127.0.0.1:<port>" (or "https://..."), no trailing "/".
  std::string baseUrl() const;

  // Requests take the queued replies in order; once the queue is empty, the default reply.
  void enqueue(ScriptedReply reply);
  // The reply when nothing is queued; at first status 200 with the body "{}".
  void setDefaultReply(ScriptedReply reply);

  // Every request received so far, in the order of arrival.
  std::vector<RecordedRequest> requests() const;

  // Waits up to `timeout` until `count` chunked replies have been cut short because the client
  // stopped reading them (closed the connection); returns how many have been by then.
  std::size_t waitForAbandonedReplies(std::size_t count, std::chrono::milliseconds timeout) const;

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace ostrevane::testing

#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/loopback_server.hpp"

namespace ostrevane::testing {

// A plain HTTP server on 127.0.0.1 at a port of the system's choosing that reads one request on
// each connection (its head, then the body its length or its chunks announce) and answers it
// with bytes written as they are, then closes the connection, on a thread of its own until
// destroyed. For replies that no HTTP library writes, such as one cut inside its header block,
// and for requests past the bounds of the LoopbackServer's library (a request line over 8 KiB).
// Connections are served one after the other. Typical use:
//   RawReplyServer server;
//   server.enqueue("HTTP/1.1 200 OK\r\nContent-Le");
//   ... send to server.baseUrl() + "/path" ...
//   EXPECT_EQ(server.heads().size(), 1U);
class RawReplyServer {
 public:
  RawReplyServer();
  ~RawReplyServer();
  RawReplyServer(const RawReplyServer&) = delete;
  RawReplyServer& operator=(const RawReplyServer&) = delete;

  int port() const;
  // "http://127.0.0.1:<port>", no trailing "/".
  std::string baseUrl() const;

  // Requests take the queued replies in order; once the queue is empty, the default reply. An
  // empty reply closes the connection without sending anything.
  void enqueue(std::string reply);
  // The reply when nothing is queued; at first wholeReply(200, "{}").
  void setDefaultReply(std::string reply);

  // The head of every request read so far (its request line and headers, without the blank
  // line that ends them), in the order of arrival.
  std::vector<std::string> heads() const;

  // A whole reply of `status` with the JSON `body`, `headers` and "Connection: close".
  static std::string wholeReply(int status, std::string_view body,
                                const std::vector<NameValue>& headers = {});

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace ostrevane::testing

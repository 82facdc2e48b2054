#include "support/raw_reply_server.hpp"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "text/ascii.hpp"

namespace ostrevane::testing {
namespace {

// How long a wait for the listener or a connection lasts before the server looks whether it is
// to stop.
constexpr int kPollMillis = 50;
// How long the server waits for the client to close its side after a reply.
constexpr auto kDrainTime = std::chrono::seconds(1);

}  // namespace

struct RawReplyServer::State {
  int listener = -1;
  int port = 0;
  std::atomic<bool> stopping{false};
  mutable std::mutex lock;
  std::deque<std::string> queue;
  std::string defaultReply = wholeReply(200, "{}");
  std::vector<std::string> heads;
  std::thread thread;

  // Waits until `fd` is readable; false once the server is to stop.
  bool waitFor(int fd) const {
    while (!stopping) {
      pollfd ready{fd, POLLIN, 0};
      if (::poll(&ready, 1, kPollMillis) == 1) {
        return true;
      }
    }
    return false;
  }

  // Appends what `connection` has to `received`; false at its end or once the server stops.
  bool readMore(int connection, std::string& received) const {
    if (!waitFor(connection)) {
      return false;
    }
    char buffer[65536];
    const ssize_t count = ::recv(connection, buffer, sizeof(buffer), 0);
    if (count <= 0) {
      return false;
    }
    received.append(buffer, static_cast<std::size_t>(count));
    return true;
  }

  // Reads the request's head and body; false when the connection ended before the head did.
  bool readRequest(int connection) {
    std::string received;
    std::size_t headEnd = std::string::npos;
    while ((headEnd = received.find("\r\n\r\n")) == std::string::npos) {
      if (!readMore(connection, received)) {
        return false;
      }
    }
    const std::string head = received.substr(0, headEnd);
    {
      std::lock_guard guard(lock);
      heads.push_back(head);
    }
    const std::string lower = text::asciiLower(head);
    const std::size_t length = lower.find("\r\ncontent-length:");
    const bool chunked = lower.find("\r\ntransfer-encoding: chunked") != std::string::npos;
    const std::size_t bodyEnd = length == std::string::npos
                                    ? headEnd + 4
                                    : headEnd + 4 + std::stoul(head.substr(length + 17));
    // The whole body before the answer: a reply to a request still being sent could reach the
    // client as a reset connection instead.
    while ((chunked ? !received.ends_with("\r\n0\r\n\r\n") : received.size() < bodyEnd) &&
           readMore(connection, received)) {
    }
    return true;
  }

  void serve(int connection) {
    if (!readRequest(connection)) {
      return;
    }
    std::string reply;
    {
      std::lock_guard guard(lock);
      if (queue.empty()) {
        reply = defaultReply;
      } else {
        reply = std::move(queue.front());
        queue.pop_front();
      }
    }
    for (std::size_t sent = 0; sent < reply.size();) {
      const ssize_t count =
          ::send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (count <= 0) {
        return;
      }
      sent += static_cast<std::size_t>(count);
    }
    // The end of the reply, after which the client closes its side: closed first here, with
    // bytes of the client's still unread, the connection could end in a reset instead.
    ::shutdown(connection, SHUT_WR);
    const auto deadline = std::chrono::steady_clock::now() + kDrainTime;
    std::string rest;
    while (std::chrono::steady_clock::now() < deadline && readMore(connection, rest)) {
      rest.clear();
    }
  }

  void run() {
    while (waitFor(listener)) {
      const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection >= 0) {
        serve(connection);
        ::close(connection);
      }
    }
  }
};

RawReplyServer::RawReplyServer() : m_state(std::make_unique<State>()) {
  State& s = *m_state;
  s.listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(address);
  if (s.listener < 0 || ::bind(s.listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(s.listener, 16) != 0 ||
      ::getsockname(s.listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    if (s.listener >= 0) {
      ::close(s.listener);
    }
    throw std::runtime_error("raw reply server: cannot listen on 127.0.0.1");
  }
  s.port = ntohs(address.sin_port);
  s.thread = std::thread([&s] { s.run(); });
}

RawReplyServer::~RawReplyServer() {
  m_state->stopping = true;
  m_state->thread.join();
  ::close(m_state->listener);
}

int RawReplyServer::port() const { return m_state->port; }

std::string RawReplyServer::baseUrl() const {
  return "http://127.0.0.1:" + std::to_string(m_state->port);
}

void RawReplyServer::enqueue(std::string reply) {
  std::lock_guard guard(m_state->lock);
  m_state->queue.push_back(std::move(reply));
}

void RawReplyServer::setDefaultReply(std::string reply) {
  std::lock_guard guard(m_state->lock);
  m_state->defaultReply = std::move(reply);
}

std::vector<std::string> RawReplyServer::heads() const {
  std::lock_guard guard(m_state->lock);
  return m_state->heads;
}

std::string RawReplyServer::wholeReply(int status, std::string_view body,
                                       const std::vector<NameValue>& headers) {
  std::string reply =
      "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Error") + "\r\n";
  reply += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n";
  for (const auto& [name, value] : headers) {
    reply += name + ": " + value + "\r\n";
  }
  reply += "\r\n";
  reply += body;
  return reply;
}

}  // namespace ostrevane::testing

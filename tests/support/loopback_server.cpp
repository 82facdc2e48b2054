#include "support/loopback_server.hpp"

#include <dirent.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "text/ascii.hpp"

namespace ostrevane::testing {
namespace {

// Headers that httplib adds to a received request itself; the client never sent them.
bool isServerAddedHeader(std::string_view name) {
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
         name == "LOCAL_PORT";
}

// Decodes one name or value: "a%2Fb+c" gives "a/b c". A "%" without two hex digits after it stays
// as it is, so "100%" and "%4" come back unchanged.
std::string decodeQueryText(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && text::hexDigitValue(text[i + 1]) >= 0 &&
               text::hexDigitValue(text[i + 2]) >= 0) {
      out += static_cast<char>(text::hexDigitValue(text[i + 1]) * 16 +
                               text::hexDigitValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Splits before decoding, so an encoded "&" or "=" stays inside its name or value. "a=1&b&c=x=y"
// gives ("a", "1"), ("b", "") and ("c", "x=y"): only the first "=" divides. An empty piece, as in
// "a&&b", gives a pair of empty strings, but a single "&" at the end adds nothing.
std::vector<NameValue> splitQuery(std::string_view query) {
  std::vector<NameValue> parameters;
  while (!query.empty()) {
    auto end = query.find('&');
    std::string_view pair = query.substr(0, end);
    auto equals = pair.find('=');
    if (equals == std::string_view::npos) {
      parameters.emplace_back(decodeQueryText(pair), "");
    } else {
      parameters.emplace_back(decodeQueryText(pair.substr(0, equals)),
                              decodeQueryText(pair.substr(equals + 1)));
    }
    if (end == std::string_view::npos) {
      break;
    }
    query.remove_prefix(end + 1);
  }
  return parameters;
}

RecordedRequest record(const httplib::Request& request) {
  RecordedRequest recorded;
  recorded.method = request.method;
  recorded.target = request.target;
  recorded.version = request.version;
  auto question = request.target.find('?');
  // Path and query are cut from the raw target and keep their percent escapes; only
  // `queryParameters` holds decoded text. Without a "?", substr takes the whole target.
  recorded.path = request.target.substr(0, question);
  if (question != std::string::npos) {
    recorded.query = request.target.substr(question + 1);
    recorded.queryParameters = splitQuery(recorded.query);
  }
  for (const auto& [name, value] : request.headers) {
    if (!isServerAddedHeader(name)) {
      recorded.headers.emplace_back(name, value);
    }
  }
  recorded.body = request.body;
  for (const auto& [name, file] : request.files) {
    recorded.parts.push_back(
        RecordedPart{file.name, file.filename, file.content_type, file.content});
  }
  recorded.remotePort = request.remote_port;
  return recorded;
}

int portOf(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET) {
    return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  }
  if (address.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  }
  // Matches no real port, so sockets of other families are passed over by dropConnection().
  return -1;
}

// Shuts the server's end of the connection from the client's `remotePort` to `localPort` down
// both ways, so that the client receives nothing more; httplib gives its handlers no socket, so
// the descriptor is found among the process's own.
void dropConnection(int localPort, int remotePort) {
  DIR* descriptors = ::opendir("/proc/self/fd");
  if (descriptors == nullptr) {
    throw std::runtime_error("loopback server: cannot list /proc/self/fd");
  }
  while (const dirent* entry = ::readdir(descriptors)) {
    const int fd = std::atoi(entry->d_name);
    sockaddr_storage local{};
    sockaddr_storage peer{};
    socklen_t localSize = sizeof local;
    socklen_t peerSize = sizeof peer;
    // Besides the standard streams, `fd > 2` skips "." and "..", which atoi turns into 0. A client
    // socket in this same process has the two ports the other way round and so does not match. The
    // descriptor is shut down but not closed, because httplib still owns it.
    if (fd > 2 && ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) == 0 &&
        ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0 &&
        portOf(local) == localPort && portOf(peer) == remotePort) {
      ::shutdown(fd, SHUT_RDWR);
    }
  }
  ::closedir(descriptors);
}

}  // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (text::equalsIgnoringAsciiCase(key, name)) {
      return value;
    }
  }
  return std::nullopt;
}

std::size_t RecordedRequest::headerCount(std::string_view name) const {
  std::size_t count = 0;
  for (const auto& entry : headers) {
    if (text::equalsIgnoringAsciiCase(entry.first, name)) {
      ++count;
    }
  }
  return count;
}

// `mutex` guards `stopped`, the queue, the default reply, the requests and the count of abandoned
// replies. `server`, `scheme` and `port` are set in start() before the listening thread exists, so
// they are read without it.
struct LoopbackServer::State {
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  std::string scheme;
  int port = 0;

  mutable std::mutex mutex;
  std::condition_variable stopping;
  bool stopped = false;
  std::deque<ScriptedReply> queue;
  ScriptedReply defaultReply;
  std::vector<RecordedRequest> requests;
  mutable std::condition_variable abandonment;
  std::size_t abandonedReplies = 0;

  void handle(const httplib::Request& request, httplib::Response& response) {
    ScriptedReply reply;
    {
      std::unique_lock lock(mutex);
      // Recorded before any delay, so a test can see the request while its reply is still held
      // back.
      requests.push_back(record(request));
      if (queue.empty()) {
        reply = defaultReply;
      } else {
        reply = std::move(queue.front());
        queue.pop_front();
      }
      if (reply.delay.count() > 0) {
        // The wait releases the mutex, so other requests and enqueue() go on meanwhile; the
        // destructor cuts it short through `stopped`.
        stopping.wait_for(lock, reply.delay, [this] { return stopped; });
      }
    }
    if (reply.closeWithoutReply) {
      dropConnection(port, request.remote_port);
      return;
    }
    response.status = reply.status;
    for (const auto& [name, value] : reply.headers) {
      response.set_header(name, value);
    }
    if (reply.chunked) {
      streamChunks(response, std::move(reply));
    } else {
      response.set_content(reply.body, reply.contentType.c_str());
    }
  }

  // Runs on the server's worker thread after the handler returns, one call per chunk.
  void streamChunks(httplib::Response& response, ScriptedReply reply) {
    // This httplib leaves the content type of a chunked reply out.
    response.set_header("Content-Type", reply.contentType);
    // The provider outlives the handler call, so it owns the reply and keeps its own count of
    // chunks sent.
    response.set_chunked_content_provider(
        reply.contentType, [this, reply = std::move(reply), sent = std::size_t{0}](
                               std::size_t, httplib::DataSink& sink) mutable {
          {
            std::unique_lock lock(mutex);
            if (reply.chunkPause.count() > 0) {
              stopping.wait_for(lock, reply.chunkPause, [this] { return stopped; });
            }
            if (stopped) {
              return false;
            }
          }
          // Written with the mutex released: a slow client then holds up no other request, and the
          // failure branch can lock it again.
          if (!sink.write(reply.body.data(), reply.body.size())) {
            {
              std::lock_guard lock(mutex);
              ++abandonedReplies;
            }
            abandonment.notify_all();
            return false;
          }
          // The count is raised before the comparison: with `repeats` 3, the third write ends the
          // reply. With 0 it does not match, and chunks go on until the client leaves or the
          // server stops.
          if (++sent == reply.repeats) {
            sink.done();
          }
          return true;
        });
  }

  void start(std::unique_ptr<httplib::Server> created, std::string schemeText) {
    server = std::move(created);
    scheme = std::move(schemeText);
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
      handle(request, response);
    };
    server->Get(".*", handler);
    server->Post(".*", handler);
    server->Put(".*", handler);
    server->Patch(".*", handler);
    server->Delete(".*", handler);
    server->Options(".*", handler);
    // The system picks a free port, which is known here, before listening begins, so baseUrl() is
    // complete once the constructor returns.
    port = server->bind_to_any_port("127.0.0.1");
    if (port <= 0) {
      throw std::runtime_error("loopback server: cannot bind to 127.0.0.1");
    }
    thread = std::thread([this] { server->listen_after_bind(); });
    // stop() does nothing before the server runs, so wait for it to run.
    while (!server->is_running()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  ~State() {
    {
      // Changed under the mutex, so that a reply between testing `stopped` and going to sleep
      // cannot miss the notification.
      std::lock_guard lock(mutex);
      stopped = true;
    }
    stopping.notify_all();
    // Either may be absent when a constructor threw: certificates that do not load leave no server
    // here, and a failed bind leaves no thread.
    if (server) {
      server->stop();
    }
    if (thread.joinable()) {
      thread.join();
    }
  }
};

LoopbackServer::LoopbackServer() : m_state(std::make_unique<State>()) {
  m_state->start(std::make_unique<httplib::Server>(), "http");
}

LoopbackServer::LoopbackServer(const TestCertificates& certificates)
    : m_state(std::make_unique<State>()) {
  auto server = std::make_unique<httplib::SSLServer>(certificates.serverCertificate.c_str(),
                                                     certificates.serverKey.c_str());
  if (!server->is_valid()) {
    throw std::runtime_error("loopback server: cannot load " +
                             certificates.serverCertificate.string());
  }
  m_state->start(std::move(server), "https");
}

// Defined here, where State is complete, as destroying it through its pointer requires.
LoopbackServer::~LoopbackServer() = default;

int LoopbackServer::port() const { return m_state->port; }

std::string LoopbackServer::baseUrl() const {
  return m_state->scheme + "://127.0.0.1:" + std::to_string(m_state->port);
}

void LoopbackServer::enqueue(ScriptedReply reply) {
  std::lock_guard lock(m_state->mutex);
  m_state->queue.push_back(std::move(reply));
}

void LoopbackServer::setDefaultReply(ScriptedReply reply) {
  std::lock_guard lock(m_state->mutex);
  m_state->defaultReply = std::move(reply);
}

std::vector<RecordedRequest> LoopbackServer::requests() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->requests;
}

std::size_t LoopbackServer::waitForAbandonedReplies(std::size_t count,
                                                    std::chrono::milliseconds timeout) const {
  std::unique_lock lock(m_state->mutex);
  // Returns at once when the count is already reached. After a timeout the result is below
  // `count`, so the caller has to compare it.
  m_state->abandonment.wait_for(lock, timeout, [&] { return m_state->abandonedReplies >= count; });
  return m_state->abandonedReplies;
}

}  // namespace ostrevane::testing

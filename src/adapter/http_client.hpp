#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ostrevane::adapter {

struct HttpHeader {
  std::string name{};
  std::string value{};
};

// The one file part of a "multipart/form-data" body. The file is streamed from `path` while the
// request is sent, never read into memory as a whole.
struct MultipartFilePart {
  std::string fieldName{};
  // Sent as the part's file name, whatever the file at `path` is called.
  std::string fileName{};
  std::string contentType{};
  std::filesystem::path path{};
};

struct HttpRequest {
  std::string method = "GET";
  // An absolute "http" or "https" URI, query included.
  std::string uri{};
  std::vector<HttpHeader> headers{};
  // No body, a body of bytes, or a multipart form with one file part (which sets the
  // "multipart/form-data" content type with its boundary).
  std::variant<std::monostate, std::string, MultipartFilePart> body{};
};

struct HttpResponse {
  int status = 0;
  // Empty for a reply from a server. For a reply made up for a transport failure:
  // "Client Error: Unknown Host", "Client Error: Connection Refused" (status 503) or
  // "Client Error: Client Timeout" (status 504), followed by " caused by " and the transport's
  // own message when it gives one.
  std::string reason{};
  // As received, in order; names as the server wrote them.
  std::vector<HttpHeader> headers{};
  std::string body{};

  // The value of the first header named `name`, compared without regard to ASCII case.
  std::optional<std::string> header(std::string_view name) const;
};

// A transport failure other than an unknown host, a refused connection or a time-out, for
// example a TLS handshake that fails or a certificate that cannot be verified.
class HttpTransportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct HttpClientOptions {
  std::chrono::milliseconds connectTimeout = std::chrono::seconds(30);
  // Bounds a whole exchange, sending the body included.
  std::chrono::milliseconds totalTimeout = std::chrono::minutes(10);
  // For tests: a PEM file of CA certificates to trust, used in place of the system's CA bundle
  // file (the system's CA directory stays in use). Certificate and host name verification stay
  // on whatever is given here.
  std::filesystem::path extraCaFile{};
  // Sent as "User-Agent" (some services, GitHub's REST API among them, refuse requests without
  // one); empty sends none.
  std::string userAgent = "ostrevane";
};

// A synchronous HTTP/1.1 client. It never follows redirects (a redirect is a reply like any
// other), always verifies the server's certificate and host name, sends no "Expect:" header and
// never logs a request. Not for concurrent use; a client keeps its connections open for reuse.
class HttpClient {
 public:
  explicit HttpClient(HttpClientOptions options = {});
  HttpClient(HttpClient&& other) noexcept;
  HttpClient& operator=(HttpClient&& other) noexcept;
  ~HttpClient();

  // Sends `request` and returns the reply. An unknown host or a refused connection comes back as
  // status 503 and a time-out as status 504, each with its reason (see HttpResponse::reason).
  // Throws HttpTransportError for every other transport failure, std::system_error when the
  // multipart file cannot be opened, std::invalid_argument for a header or method holding
  // characters that cannot be sent.
  HttpResponse send(const HttpRequest& request);

  // Closes every connection and socket the client holds open; the next send opens new ones.
  // Call it before starting a child process: the sockets are inherited otherwise.
  void closeConnections() noexcept;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace ostrevane::adapter

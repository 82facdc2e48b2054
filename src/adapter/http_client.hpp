#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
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
  // Bounds this exchange in place of the client's `totalTimeout`. For a small request that must
  // not hold the job when the service is dead, such as each of `trace`'s two uploads: a few
  // seconds there, where the client's bound is sized for big bundles on slow links.
  std::optional<std::chrono::milliseconds> totalTimeout{};
  // When set, asked before the exchange starts and then every tenth of a second or so while it
  // runs, waiting for the server included: once it answers true the exchange is abandoned (its
  // connection closed) and send() throws HttpAbandonedError. For a caller that must stop
  // waiting when something of its own happens, such as a termination signal. Called on the
  // sending thread; must not throw.
  std::function<bool()> abandon{};
  // Bounds a 2xx reply's body in place of the client's `maxBodySize`: for a service whose
  // replies are known to run larger, such as GitHub's pages of jobs.
  std::optional<std::size_t> maxBodySize{};
  // Sends the request on a connection opened for it and closed after it, never on one an
  // earlier request left open: curl sends a request again by itself when a connection it reused
  // ends without a reply, and a request that must not reach the server twice, such as an upload,
  // cannot have that. A connection of its own that ends without a reply is an
  // HttpConnectionLostError like any other.
  bool ownConnection = false;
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
  // A 2xx reply's body in full. Of any other reply's body (used for messages at most) only the
  // first `HttpClientOptions::maxUnusedBodySize` bytes are read; see `bodyTruncated`.
  std::string body{};
  // True when a reply that is not 2xx had a longer body than the client reads: `body` holds its
  // start (up to a spelling of a registered secret that the cut would split, see
  // HttpClient::addSecret), the rest was not read and the connection was closed.
  bool bodyTruncated = false;

  // The value of the first header named `name`, compared without regard to ASCII case.
  std::optional<std::string> header(std::string_view name) const;
};

// A transport failure other than an unknown host, a refused connection or a time-out, for
// example a TLS handshake that fails or a certificate that cannot be verified.
class HttpTransportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A connection closed or reset by the server before its reply was complete, an empty reply and
// one cut inside its header block included: worth sending again, unlike a failed TLS handshake.
class HttpConnectionLostError : public HttpTransportError {
 public:
  using HttpTransportError::HttpTransportError;
};

// A 2xx reply whose body is longer than `HttpClientOptions::maxBodySize`; the message names the
// limit. The transfer is stopped at the limit, so an endless body costs neither memory nor time.
class HttpReplyTooLargeError : public HttpTransportError {
 public:
  using HttpTransportError::HttpTransportError;
};

// An exchange given up because its request's `abandon` answered true; the message names the
// method and the server's origin only.
class HttpAbandonedError : public HttpTransportError {
 public:
  using HttpTransportError::HttpTransportError;
};

struct HttpClientOptions {
  std::chrono::milliseconds connectTimeout = std::chrono::seconds(30);
  // Bounds a whole exchange, sending the body included; generous, for big bundles on slow links
  // (a dead service is caught by the stall check below). A request may set a shorter one.
  std::chrono::milliseconds totalTimeout = std::chrono::minutes(10);
  // For tests: a PEM file of CA certificates to trust, used in place of the system's CA bundle
  // file (the system's CA directory stays in use). Certificate and host name verification stay
  // on whatever is given here.
  std::filesystem::path extraCaFile{};
  // Sent as "User-Agent" (some services, GitHub's REST API among them, refuse requests without
  // one); empty sends none.
  std::string userAgent = "ostrevane";
  // An exchange that moves fewer than `stallSpeed` bytes a second, either way, for `stallTime`
  // ends as a time-out (504): a server that accepts the request and then never answers, or
  // trickles (a few bytes a second would otherwise hold an upload for the whole total
  // time-out), costs this long. A service that thinks longer than this between receiving the
  // body and answering counts as stalled too. Whole seconds (libcurl's resolution); a
  // `stallSpeed` of 0 turns the check off.
  long stallSpeed = 1024;
  std::chrono::seconds stallTime = std::chrono::seconds(30);
  // The longest 2xx reply body read; a longer one is an HttpReplyTooLargeError. A request may
  // set another.
  std::size_t maxBodySize = 1024 * 1024;
  // The most read of the body of any other reply (see HttpResponse::bodyTruncated).
  std::size_t maxUnusedBodySize = 64 * 1024;
};

// A synchronous HTTP/1.1 client. It never follows redirects (a redirect is a reply like any
// other), always verifies the server's certificate and host name, sends no "Expect:" header and
// never logs a request. Not for concurrent use; a client keeps its connections open for reuse,
// but for those of requests that ask for a connection of their own (HttpRequest::ownConnection).
// Between requests it holds only close-on-exec descriptors: a child process started then
// inherits none of them. It never changes a signal's action: a process that sends through it
// ignores SIGPIPE (installTerminationSignals does), so that a connection closed by the server
// cannot end it.
class HttpClient {
 public:
  explicit HttpClient(HttpClientOptions options = {});
  HttpClient(HttpClient&& other) noexcept;
  HttpClient& operator=(HttpClient&& other) noexcept;
  ~HttpClient();

  // Sends `request` and returns the reply. An unknown host or a refused connection comes back as
  // status 503 and a time-out or stall as status 504, each with its reason (see
  // HttpResponse::reason). Throws HttpReplyTooLargeError for a 2xx body over the limit,
  // HttpAbandonedError for an exchange abandoned at the request's word (HttpRequest::abandon),
  // HttpConnectionLostError for a connection that ended before the reply did,
  // HttpTransportError for every other transport failure, std::system_error when the
  // multipart file cannot be opened, std::invalid_argument for a header or method holding
  // characters that cannot be sent.
  HttpResponse send(const HttpRequest& request);

  // A text that no reply body this client returns holds in part, such as a secret of the run
  // that a reply may quote back: where the body of a reply that is not 2xx is cut at
  // `maxUnusedBodySize`, the cut goes back to the start of any spelling of such a text that it
  // would split (as it is, percent-encoded or JSON-escaped: see text::SecretSpellings), as far
  // as the bytes received show (a spelling running past them counts as whole). Masking, which
  // finds whole spellings only, then leaves nothing of it. Taken as it is; register before
  // sending.
  void addSecret(std::string_view text);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace ostrevane::adapter

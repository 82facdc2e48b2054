#include "adapter/http_client.hpp"

#include <curl/curl.h>
#include <sys/socket.h>

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>

#include "text/ascii.hpp"
#include "text/secret_spellings.hpp"

namespace ostrevane::adapter {
namespace {

struct EasyDeleter {
  void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct MultiDeleter {
  void operator()(CURLM* multi) const noexcept { curl_multi_cleanup(multi); }
};
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;

struct ShareDeleter {
  void operator()(CURLSH* share) const noexcept { curl_share_cleanup(share); }
};
using ShareHandle = std::unique_ptr<CURLSH, ShareDeleter>;

struct HeaderListDeleter {
  void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

struct MimeDeleter {
  void operator()(curl_mime* mime) const noexcept { curl_mime_free(mime); }
};
using MimeHandle = std::unique_ptr<curl_mime, MimeDeleter>;

struct UrlDeleter {
  void operator()(CURLU* url) const noexcept { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

struct FileCloser {
  void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

struct CurlStringDeleter {
  void operator()(char* text) const noexcept { curl_free(text); }
};
using CurlString = std::unique_ptr<char, CurlStringDeleter>;

constexpr std::string_view kClientErrorPrefix = "Client Error: ";
// What curl's error buffer says of a connection that ended before any reply (CURLE_GOT_NOTHING).
constexpr std::string_view kEmptyReply = "Empty reply from server";

// Called on first use rather than from a static object, so that nothing runs before main and
// a program that never sends a request never initialises libcurl.
void ensureCurlInitialised() {
  static std::once_flag once;
  static CURLcode result = CURLE_OK;
  std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (result != CURLE_OK) {
    throw HttpTransportError(std::string("cannot initialise libcurl: ") +
                             curl_easy_strerror(result));
  }
}

template <typename Value>
void setOption(CURL* handle, CURLoption option, Value value) {
  CURLcode code = curl_easy_setopt(handle, option, value);
  if (code != CURLE_OK) {
    throw HttpTransportError(std::string("cannot configure the HTTP request: ") +
                             curl_easy_strerror(code));
  }
}

// Every socket curl opens for a connection is close-on-exec from the start, so a connection kept
// open for the next request is not inherited by a child process started meanwhile.
curl_socket_t openSocket(void* /*user*/, curlsocktype /*purpose*/, curl_sockaddr* address) {
  return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// RFC 9110 token characters, the only ones allowed in a method or header name.
bool isTokenCharacter(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
    return true;
  }
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isToken(std::string_view text) {
  if (text.empty()) {
    return false;
  }
  for (char c : text) {
    if (!isTokenCharacter(c)) {
      return false;
    }
  }
  return true;
}

// A line break in a header value would let the value add headers of its own. The message names
// the header only: values such as the API key must never appear in a message.
void checkHeader(const HttpHeader& header) {
  if (!isToken(header.name)) {
    throw std::invalid_argument("invalid HTTP header name \"" + header.name + "\"");
  }
  if (header.value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
    throw std::invalid_argument("the value of HTTP header \"" + header.name +
                                "\" holds a line break or NUL");
  }
}

bool hasHeader(const std::vector<HttpHeader>& headers, std::string_view name) {
  for (const auto& header : headers) {
    if (text::equalsIgnoringAsciiCase(header.name, name)) {
      return true;
    }
  }
  return false;
}

void appendHeader(HeaderList& list, const std::string& line) {
  // curl_slist_append returns the list's head, which is new only when the list was empty.
  curl_slist* head = curl_slist_append(list.get(), line.c_str());
  if (head == nullptr) {
    throw std::bad_alloc();
  }
  (void)list.release();
  list.reset(head);
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

size_t readPartData(char* buffer, size_t size, size_t count, void* user) {
  auto* file = static_cast<std::FILE*>(user);
  size_t read = std::fread(buffer, 1, size * count, file);
  if (read == 0 && std::ferror(file) != 0) {
    return CURL_READFUNC_ABORT;
  }
  return read;
}

int seekPartData(void* user, curl_off_t offset, int origin) {
  auto* file = static_cast<std::FILE*>(user);
  return ::fseeko(file, static_cast<off_t>(offset), origin) == 0 ? CURL_SEEKFUNC_OK
                                                                 : CURL_SEEKFUNC_FAIL;
}

// `uri` without its user information: curl would turn "user:secret@" into an "Authorization"
// header of its own, and no header but the caller's may be sent. A text that curl cannot parse
// is handed on as it is, for curl to reject.
std::string withoutUserInfo(const std::string& uri) {
  UrlHandle url(curl_url());
  if (!url ||
      curl_url_set(url.get(), CURLUPART_URL, uri.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return uri;
  }
  bool hasUserInfo = false;
  for (CURLUPart which : {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS}) {
    char* text = nullptr;
    if (curl_url_get(url.get(), which, &text, 0) == CURLUE_OK) {
      CurlString owned(text);
      hasUserInfo = true;
      if (curl_url_set(url.get(), which, nullptr, 0) != CURLUE_OK) {
        throw HttpTransportError("cannot prepare the request URI");
      }
    }
  }
  if (!hasUserInfo) {
    return uri;
  }
  char* text = nullptr;
  if (curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK) {
    throw HttpTransportError("cannot prepare the request URI");
  }
  CurlString owned(text);
  return std::string(owned.get());
}

// "scheme://host:port" of `uri` for messages: no user information, path or query.
std::string originOf(const std::string& uri) {
  UrlHandle url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, uri.c_str(), 0) != CURLUE_OK) {
    return "the request URI";
  }
  auto part = [&](CURLUPart which, unsigned int flags) {
    char* text = nullptr;
    if (curl_url_get(url.get(), which, &text, flags) != CURLUE_OK) {
      return std::string();
    }
    CurlString owned(text);
    return std::string(owned.get());
  };
  std::string origin = part(CURLUPART_SCHEME, 0) + "://" + part(CURLUPART_HOST, 0);
  std::string port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!port.empty()) {
    origin += ":" + port;
  }
  return origin;
}

// curl's own message of a failure, or its plain text for `code` when the message holds an
// "@": curl quotes some settings in full, such as a proxy's "user:secret@host" taken from the
// environment, and user information must never reach a message.
std::string_view curlMessage(const char* errorBuffer, CURLcode code) {
  std::string_view message = trimBlanks(errorBuffer);
  if (message.find('@') != std::string_view::npos) {
    return curl_easy_strerror(code);
  }
  return message;
}

std::string madeUpReason(std::string_view kind, std::string_view cause) {
  std::string reason(kClientErrorPrefix);
  reason += kind;
  if (!cause.empty()) {
    reason += " caused by ";
    reason += cause;
  }
  return reason;
}

// Reads the reply into an HttpResponse within the client's limits. curl points at it while a
// transfer runs, so it neither moves nor copies.
class ReplyReader {
 public:
  ReplyReader(CURL* handle, const HttpClientOptions& options,
              std::optional<std::size_t> maxBodySize, const text::SecretSpellings& secrets)
      : m_handle(handle),
        m_maxBodySize(maxBodySize.value_or(options.maxBodySize)),
        m_maxUnusedBodySize(options.maxUnusedBodySize),
        m_secrets(secrets) {
    setOption(handle, CURLOPT_HEADERFUNCTION, receiveHeader);
    setOption(handle, CURLOPT_HEADERDATA, this);
    setOption(handle, CURLOPT_WRITEFUNCTION, receiveBody);
    setOption(handle, CURLOPT_WRITEDATA, this);
  }
  ReplyReader(const ReplyReader&) = delete;
  ReplyReader& operator=(const ReplyReader&) = delete;

  // Whether the blank line that ends the final reply's header block came.
  bool headEnded() const noexcept { return m_headEnded; }
  // Whether the transfer was stopped because a 2xx body went past its limit.
  bool tooLarge() const noexcept { return m_tooLarge; }
  // Whether the transfer was stopped after the part of an unused body that is kept.
  bool cutShort() const noexcept { return m_response.bodyTruncated; }
  std::size_t maxBodySize() const noexcept { return m_maxBodySize; }

  HttpResponse take() {
    long status = 0;
    curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &status);
    m_response.status = static_cast<int>(status);
    return std::move(m_response);
  }

 private:
  static size_t receiveHeader(char* data, size_t size, size_t count, void* user) {
    static_cast<ReplyReader*>(user)->addHeaderLine(std::string_view(data, size * count));
    return size * count;
  }

  // Returning less than was given makes curl stop the transfer with CURLE_WRITE_ERROR.
  static size_t receiveBody(char* data, size_t size, size_t count, void* user) {
    return static_cast<ReplyReader*>(user)->addBody(std::string_view(data, size * count));
  }

  void addHeaderLine(std::string_view line) {
    auto& headers = m_response.headers;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
      line.remove_suffix(1);
    }
    if (line.rfind("HTTP/", 0) == 0) {
      // A new status line: an interim (1xx) reply's headers are not the final reply's.
      headers.clear();
      m_headEnded = false;
    } else if (line.empty()) {
      m_headEnded = true;
    } else if (line.front() == ' ' || line.front() == '\t') {
      if (!headers.empty()) {
        headers.back().value += ' ';
        headers.back().value += trimBlanks(line);
      }
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
      headers.push_back(HttpHeader{std::string(line.substr(0, colon)),
                                   std::string(trimBlanks(line.substr(colon + 1)))});
    }
  }

  size_t addBody(std::string_view data) {
    if (!m_limit) {
      // The status is known once the body starts.
      long status = 0;
      curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &status);
      m_used = status >= 200 && status <= 299;
      m_limit = m_used ? m_maxBodySize : m_maxUnusedBodySize;
    }
    std::string& body = m_response.body;
    if (data.size() <= *m_limit - body.size()) {
      body.append(data);
      return data.size();
    }
    if (m_used) {
      m_tooLarge = true;
    } else {
      const std::size_t room = *m_limit - body.size();
      const std::size_t cap = body.size() + room;
      // The bytes after the cap tell whether a secret spelled across it goes on.
      body.append(data);
      body.resize(m_secrets.cutBefore(body, cap));
      m_response.bodyTruncated = true;
    }
    return 0;
  }

  CURL* m_handle;
  std::size_t m_maxBodySize;
  std::size_t m_maxUnusedBodySize;
  const text::SecretSpellings& m_secrets;
  std::optional<std::size_t> m_limit{};
  bool m_used = false;
  bool m_headEnded = false;
  bool m_tooLarge = false;
  HttpResponse m_response{};
};

// The method must be a token and every header sendable; nothing is sent otherwise.
void checkRequest(const HttpRequest& request) {
  if (!isToken(request.method)) {
    throw std::invalid_argument("invalid HTTP method \"" + request.method + "\"");
  }
  for (const auto& header : request.headers) {
    checkHeader(header);
  }
}

// What every request is sent with: where to, how (HTTP/1.1, verified TLS, no redirects, nothing
// logged) and its time bounds.
void setTransferOptions(CURL* handle, const HttpClientOptions& options, const std::string& target,
                        std::chrono::milliseconds totalTimeout) {
  // Verbose output would print the request headers, and with them the API key.
  setOption(handle, CURLOPT_VERBOSE, 0L);
  // Otherwise curl would set SIGPIPE's action around each transfer and put the old one back, for
  // the whole process under its other threads, and time name lookups out with SIGALRM. SIGPIPE
  // stays ignored instead (installTerminationSignals): a write to a socket that the server
  // closed fails with EPIPE, in the corner cases too where curl's MSG_NOSIGNAL does not reach.
  setOption(handle, CURLOPT_NOSIGNAL, 1L);
  setOption(handle, CURLOPT_URL, target.c_str());
  setOption(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  setOption(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  setOption(handle, CURLOPT_FOLLOWLOCATION, 0L);
  setOption(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  setOption(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.extraCaFile.empty()) {
    setOption(handle, CURLOPT_CAINFO, options.extraCaFile.c_str());
  }
  if (!options.userAgent.empty()) {
    setOption(handle, CURLOPT_USERAGENT, options.userAgent.c_str());
  }
  setOption(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
  setOption(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(totalTimeout.count()));
  // curl reports a stall as CURLE_OPERATION_TIMEDOUT, so it becomes the same 504 as a time-out.
  setOption(handle, CURLOPT_LOW_SPEED_LIMIT, options.stallSpeed);
  setOption(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.stallTime.count()));
}

// The caller's headers, and an empty "Expect:" that keeps curl from asking for "100-continue"
// before larger bodies.
HeaderList requestHeaders(const HttpRequest& request) {
  HeaderList headers;
  for (const auto& header : request.headers) {
    // curl drops a header written "Name:"; "Name;" is its way of sending an empty value.
    appendHeader(headers,
                 header.value.empty() ? header.name + ";" : header.name + ": " + header.value);
  }
  appendHeader(headers, "Expect:");
  return headers;
}

// What curl reads the body from while the request is sent.
struct RequestBody {
  FileHandle partFile{};
  MimeHandle form{};
};

// The multipart file opened for streaming, and its size.
std::pair<FileHandle, curl_off_t> openPartFile(const std::filesystem::path& path) {
  FileHandle file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    throw std::system_error(errno, std::generic_category(), "cannot open " + path.string());
  }
  if (::fseeko(file.get(), 0, SEEK_END) != 0) {
    throw std::system_error(errno, std::generic_category(), "cannot read " + path.string());
  }
  off_t size = ::ftello(file.get());
  if (size < 0 || ::fseeko(file.get(), 0, SEEK_SET) != 0) {
    throw std::system_error(errno, std::generic_category(), "cannot read " + path.string());
  }
  return {std::move(file), static_cast<curl_off_t>(size)};
}

RequestBody attachMultipart(CURL* handle, const MultipartFilePart& part) {
  RequestBody body;
  curl_off_t size = 0;
  std::tie(body.partFile, size) = openPartFile(part.path);
  body.form.reset(curl_mime_init(handle));
  curl_mimepart* mimePart = body.form ? curl_mime_addpart(body.form.get()) : nullptr;
  if (mimePart == nullptr || curl_mime_name(mimePart, part.fieldName.c_str()) != CURLE_OK ||
      curl_mime_filename(mimePart, part.fileName.c_str()) != CURLE_OK ||
      curl_mime_type(mimePart, part.contentType.c_str()) != CURLE_OK ||
      curl_mime_data_cb(mimePart, size, readPartData, seekPartData, nullptr, body.partFile.get()) !=
          CURLE_OK) {
    throw HttpTransportError("cannot build the multipart form");
  }
  setOption(handle, CURLOPT_MIMEPOST, body.form.get());
  return body;
}

// Sets the method and the body, adding to `headers` what the body needs.
RequestBody attachBody(CURL* handle, const HttpRequest& request, HeaderList& headers) {
  RequestBody body;
  if (const auto* part = std::get_if<MultipartFilePart>(&request.body)) {
    body = attachMultipart(handle, *part);
    if (request.method != "POST") {
      setOption(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
  } else if (const auto* bytes = std::get_if<std::string>(&request.body)) {
    setOption(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bytes->size()));
    setOption(handle, CURLOPT_POSTFIELDS, bytes->data());
    if (request.method != "POST") {
      setOption(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    if (!hasHeader(request.headers, "Content-Type")) {
      // curl would otherwise label the bytes as a URL-encoded form.
      appendHeader(headers, "Content-Type:");
    }
  } else if (request.method == "GET") {
    setOption(handle, CURLOPT_HTTPGET, 1L);
  } else if (request.method == "HEAD") {
    setOption(handle, CURLOPT_NOBODY, 1L);
  } else if (request.method == "POST") {
    setOption(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
    setOption(handle, CURLOPT_POSTFIELDS, "");
    appendHeader(headers, "Content-Type:");
  } else {
    setOption(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  return body;
}

// "HTTP <method> <origin> failed: <what>", without the URI's path, query or user information.
std::string failureMessage(const HttpRequest& request, std::string_view what) {
  return "HTTP " + request.method + " " + originOf(request.uri) + " failed: " + std::string(what);
}

// The reply for the transfer's result `code`, made up for the failures that have one; throws for
// the others.
HttpResponse outcome(CURLcode code, ReplyReader& reader, const HttpRequest& request,
                     std::string_view cause) {
  switch (code) {
    case CURLE_OK:
      if (!reader.headEnded()) {
        // curl takes a status line, and the header lines after it, that a closed connection cut
        // off for a whole reply without a body. The connection ended before the reply: it fails
        // as one that ended before any reply does, in curl's words for that.
        return outcome(CURLE_GOT_NOTHING, reader, request, kEmptyReply);
      }
      return reader.take();
    case CURLE_WRITE_ERROR:
      if (reader.cutShort()) {
        return reader.take();
      }
      if (reader.tooLarge()) {
        throw HttpReplyTooLargeError(
            failureMessage(request, "the reply body is longer than the limit of " +
                                        std::to_string(reader.maxBodySize()) + " bytes"));
      }
      break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return HttpResponse{503, madeUpReason("Unknown Host", cause), {}, {}};
    case CURLE_COULDNT_CONNECT:
      return HttpResponse{503, madeUpReason("Connection Refused", cause), {}, {}};
    case CURLE_OPERATION_TIMEDOUT:
      return HttpResponse{504, madeUpReason("Client Timeout", cause), {}, {}};
    default:
      break;
  }
  std::string message = failureMessage(request, curl_easy_strerror(code));
  if (!cause.empty() && cause != curl_easy_strerror(code)) {
    message += " (";
    message += cause;
    message += ")";
  }
  switch (code) {
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
      throw HttpConnectionLostError(message);
    default:
      throw HttpTransportError(message);
  }
}

// How long a transfer that may be abandoned waits for its sockets before it asks again.
constexpr int kAbandonCheckMillis = 100;

// Runs the transfer of `handle` as curl_easy_perform would, but asks `abandon` before it starts
// and between waits on its sockets; nullopt when `abandon` said so, the transfer then being cut
// off. curl's own progress callback would be asked only about once a second while a server
// says nothing.
std::optional<CURLcode> performUnlessAbandoned(CURL* handle, const std::function<bool()>& abandon) {
  if (abandon()) {
    return std::nullopt;
  }
  MultiHandle multi(curl_multi_init());
  if (!multi || curl_multi_add_handle(multi.get(), handle) != CURLM_OK) {
    throw HttpTransportError("cannot start the HTTP transfer");
  }
  // Taken out again on every way out, before the multi handle goes.
  struct Attached {
    CURLM* multi;
    CURL* handle;
    ~Attached() { curl_multi_remove_handle(multi, handle); }
  } attached{multi.get(), handle};
  while (true) {
    int running = 0;
    CURLMcode code = curl_multi_perform(multi.get(), &running);
    if (code == CURLM_OK && running == 0) {
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == handle) {
          return message->data.result;
        }
      }
      code = CURLM_INTERNAL_ERROR;  // ended without saying how
    }
    if (code == CURLM_OK) {
      if (abandon()) {
        return std::nullopt;
      }
      code = curl_multi_poll(multi.get(), nullptr, 0, kAbandonCheckMillis, nullptr);
    }
    if (code != CURLM_OK) {
      throw HttpTransportError(std::string("HTTP transfer failed: ") + curl_multi_strerror(code));
    }
  }
}

}  // namespace

std::optional<std::string> HttpResponse::header(std::string_view name) const {
  for (const auto& entry : headers) {
    if (text::equalsIgnoringAsciiCase(entry.name, name)) {
      return entry.value;
    }
  }
  return std::nullopt;
}

struct HttpClient::Impl {
  HttpClientOptions options;
  // Holds the open connections, the DNS cache and the TLS sessions between requests. Each
  // request has a handle of its own, made for it and cleaned up after it: curl's handle opens a
  // wake-up socket pair without close-on-exec (libcurl 7.88) that no child process may inherit,
  // so it lives only while a request runs; the share, whose sockets are close-on-exec, stays.
  ShareHandle share;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  text::SecretSpellings secrets;

  EasyHandle freshHandle() {
    ensureCurlInitialised();
    if (!share) {
      ShareHandle created(curl_share_init());
      if (!created) {
        throw HttpTransportError("cannot create an HTTP connection cache");
      }
      for (curl_lock_data data :
           {CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION}) {
        if (curl_share_setopt(created.get(), CURLSHOPT_SHARE, data) != CURLSHE_OK) {
          throw HttpTransportError("cannot create an HTTP connection cache");
        }
      }
      share = std::move(created);
    }
    EasyHandle handle(curl_easy_init());
    if (!handle) {
      throw HttpTransportError("cannot create an HTTP handle");
    }
    errorBuffer[0] = '\0';
    setOption(handle.get(), CURLOPT_ERRORBUFFER, errorBuffer);
    setOption(handle.get(), CURLOPT_SHARE, share.get());
    setOption(handle.get(), CURLOPT_OPENSOCKETFUNCTION, openSocket);
    return handle;
  }
};

HttpClient::HttpClient(HttpClientOptions options) : m_impl(std::make_unique<Impl>()) {
  m_impl->options = std::move(options);
}

HttpClient::HttpClient(HttpClient&& other) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&& other) noexcept = default;
HttpClient::~HttpClient() = default;

HttpResponse HttpClient::send(const HttpRequest& request) {
  if (!m_impl) {
    throw std::logic_error("HttpClient used after it was moved from");
  }
  checkRequest(request);
  const EasyHandle owned = m_impl->freshHandle();
  CURL* handle = owned.get();
  const HttpClientOptions& options = m_impl->options;

  const std::string target = withoutUserInfo(request.uri);
  setTransferOptions(handle, options, target, request.totalTimeout.value_or(options.totalTimeout));
  if (request.ownConnection) {
    // curl sends a request again by itself only on a connection that it reused.
    setOption(handle, CURLOPT_FRESH_CONNECT, 1L);
    setOption(handle, CURLOPT_FORBID_REUSE, 1L);
  }
  HeaderList headers = requestHeaders(request);
  RequestBody body = attachBody(handle, request, headers);
  setOption(handle, CURLOPT_HTTPHEADER, headers.get());
  ReplyReader reader(handle, options, request.maxBodySize, m_impl->secrets);

  const std::optional<CURLcode> performed = request.abandon
                                                ? performUnlessAbandoned(handle, request.abandon)
                                                : std::optional(curl_easy_perform(handle));
  // The handle, cleaned up last, must not point at these once they are gone.
  setOption(handle, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
  setOption(handle, CURLOPT_MIMEPOST, static_cast<curl_mime*>(nullptr));
  if (!performed) {
    throw HttpAbandonedError(failureMessage(request, "abandoned"));
  }
  const CURLcode code = *performed;
  return outcome(code, reader, request, curlMessage(m_impl->errorBuffer, code));
}

void HttpClient::addSecret(std::string_view text) {
  if (!m_impl) {
    throw std::logic_error("HttpClient used after it was moved from");
  }
  m_impl->secrets.add(text);
}

}  // namespace ostrevane::adapter

#include "adapter/http_client.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "support/loopback_server.hpp"
#include "support/raw_reply_server.hpp"
#include "support/scoped_environment.hpp"
#include "support/temp_dir.hpp"
#include "support/test_certificates.hpp"

namespace ostrevane::adapter {
namespace {

using testing::LoopbackServer;
using testing::NameValue;
using testing::ScopedVariable;
using testing::ScriptedReply;

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// A reason made up by the client: the kind, then " caused by " and curl's message when it has one.
void expectMadeUpReason(const HttpResponse& response, int status, const std::string& kind) {
  EXPECT_EQ(response.status, status);
  const std::string prefix = "Client Error: " + kind;
  EXPECT_TRUE(response.reason == prefix || startsWith(response.reason, prefix + " caused by "))
      << response.reason;
  EXPECT_TRUE(response.body.empty());
}

TEST(HttpClient, SendsMethodTargetAndHeadersAndReturnsTheReplyWithoutAReason) {
  LoopbackServer server;
  server.enqueue({.status = 201,
                  .body = "created",
                  .contentType = "text/plain",
                  .headers = {{"X-Reply", "yes"}}});
  HttpClient client;
  ::testing::internal::CaptureStderr();
  auto response = client.send({.method = "GET",
                               .uri = server.baseUrl() + "/v1/x?b=2&a=1&a=%20c",
                               .headers = {{"Ostrevane-Api-Key", "secret-key"},
                                           {"Accept", "application/vnd.github.v3+json"}}});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "nothing may be logged";

  EXPECT_EQ(response.status, 201);
  EXPECT_EQ(response.reason, "");
  EXPECT_EQ(response.body, "created");
  EXPECT_EQ(response.header("x-reply"), "yes");
  EXPECT_EQ(response.header("Content-Type"), "text/plain");

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& request = requests[0];
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.version, "HTTP/1.1");
  EXPECT_EQ(request.path, "/v1/x");
  EXPECT_EQ(request.query, "b=2&a=1&a=%20c");
  EXPECT_EQ(request.queryParameters, (std::vector<NameValue>{{"b", "2"}, {"a", "1"}, {"a", " c"}}));
  EXPECT_EQ(request.header("Ostrevane-Api-Key"), "secret-key");
  EXPECT_EQ(request.header("Accept"), "application/vnd.github.v3+json");
  EXPECT_EQ(request.headerCount("Accept"), 1u);
  EXPECT_EQ(request.header("User-Agent"), "ostrevane");
  EXPECT_EQ(request.header("Host"), "127.0.0.1:" + std::to_string(server.port()));
  EXPECT_EQ(request.headerCount("Expect"), 0u);
  EXPECT_EQ(request.headerCount("Content-Type"), 0u);
}

TEST(HttpClient, StreamsOneMultipartFilePartUnderTheGivenFileName) {
  testing::TempDir dir;
  // Larger than curl's threshold for "Expect: 100-continue", with bytes that framing could break.
  std::string content;
  for (int i = 0; i < 1'500'000; ++i) {
    content += static_cast<char>((i * 7) % 256);
  }
  content += "\r\n--\r\n";
  auto file = dir.write("ostrevane-bundle123456.zip", content);

  LoopbackServer server;
  HttpClient client;
  auto response = client.send({.method = "POST",
                               .uri = server.baseUrl() + "/v1/collect/bundle?org=o",
                               .headers = {{"Ostrevane-Api-Key", "k"}},
                               .body = MultipartFilePart{.fieldName = "bundle",
                                                         .fileName = "bundle.zip",
                                                         .contentType = "application/octet-stream",
                                                         .path = file}});
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "{}");

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& request = requests[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.version, "HTTP/1.1");
  EXPECT_EQ(request.headerCount("Expect"), 0u);
  EXPECT_TRUE(
      startsWith(request.header("Content-Type").value_or(""), "multipart/form-data; boundary="));
  EXPECT_TRUE(request.header("Content-Length").has_value()) << "a known length, not chunked";
  EXPECT_EQ(request.headerCount("Transfer-Encoding"), 0u);
  ASSERT_EQ(request.parts.size(), 1u);
  EXPECT_EQ(request.parts[0].name, "bundle");
  EXPECT_EQ(request.parts[0].fileName, "bundle.zip");
  EXPECT_EQ(request.parts[0].contentType, "application/octet-stream");
  EXPECT_TRUE(request.parts[0].content == content) << "the part's bytes differ from the file";
}

TEST(HttpClient, SendsEachMethodWithItsBodyAndKeepsNothingFromTheRequestBefore) {
  testing::TempDir dir;
  auto file = dir.write("f.bin", "data");
  LoopbackServer server;
  HttpClient client;
  client.send({.method = "POST",
               .uri = server.baseUrl() + "/form",
               .body = MultipartFilePart{"f", "f.bin", "application/octet-stream", file}});
  client.send({.method = "PUT",
               .uri = server.baseUrl() + "/put",
               .headers = {{"Content-Type", "application/json"}},
               .body = std::string("{\"a\":1}")});
  client.send({.method = "POST", .uri = server.baseUrl() + "/raw", .body = std::string("a=b")});
  client.send({.method = "DELETE", .uri = server.baseUrl() + "/delete"});
  client.send({.method = "GET", .uri = server.baseUrl() + "/get"});

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests[1].method, "PUT");
  EXPECT_EQ(requests[1].body, "{\"a\":1}");
  EXPECT_EQ(requests[1].header("Content-Type"), "application/json");
  EXPECT_EQ(requests[2].body, "a=b");
  EXPECT_EQ(requests[2].headerCount("Content-Type"), 0u) << "no form type made up for raw bytes";
  EXPECT_EQ(requests[3].method, "DELETE");
  EXPECT_EQ(requests[4].method, "GET");
  EXPECT_EQ(requests[4].body, "");
  EXPECT_EQ(requests[4].headerCount("Content-Type"), 0u);
  EXPECT_EQ(requests[4].headerCount("Content-Length"), 0u);
}

TEST(HttpClient, SendsNoCredentialsOfTheUriItself) {
  LoopbackServer server;
  HttpClient client;
  const std::string port = std::to_string(server.port());
  for (std::string_view userInfo : {"user:hunter2@", "user@", "user:hunter2;auth=basic@"}) {
    auto response = client.send(
        {.method = "GET",
         .uri = "http://" + std::string(userInfo) + "127.0.0.1:" + port + "/x?a=1#frag"});
    EXPECT_EQ(response.status, 200) << userInfo;
  }
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  for (const auto& request : requests) {
    EXPECT_EQ(request.headerCount("Authorization"), 0u)
        << request.header("Authorization").value_or("");
    EXPECT_EQ(request.target, "/x?a=1");
    EXPECT_EQ(request.header("Host"), "127.0.0.1:" + port);
  }
}

TEST(HttpClient, DoesNotFollowRedirects) {
  LoopbackServer server;
  server.enqueue({.status = 302, .body = "", .headers = {{"Location", "/elsewhere"}}});
  HttpClient client;
  auto response = client.send({.method = "GET", .uri = server.baseUrl() + "/start"});
  EXPECT_EQ(response.status, 302);
  EXPECT_EQ(response.header("Location"), "/elsewhere");
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(HttpClient, ARefusedConnectionIs503) {
  std::string uri;
  {
    LoopbackServer closed;
    uri = closed.baseUrl() + "/v1/collect/bundle";
  }
  HttpClient client;
  expectMadeUpReason(client.send({.method = "GET", .uri = uri}), 503, "Connection Refused");
}

TEST(HttpClient, AnUnknownHostIs503) {
  // A label longer than 63 characters cannot even be put into a DNS query, so no resolver is
  // asked; ".invalid" never resolves in any case.
  HttpClient client;
  auto response =
      client.send({.method = "GET", .uri = "http://" + std::string(70, 'a') + ".invalid/"});
  expectMadeUpReason(response, 503, "Unknown Host");
}

TEST(HttpClient, AStalledServerIs504) {
  LoopbackServer server;
  server.enqueue({.delay = std::chrono::seconds(10)});
  HttpClient client(
      {.connectTimeout = std::chrono::seconds(5), .totalTimeout = std::chrono::milliseconds(300)});
  auto response = client.send({.method = "GET", .uri = server.baseUrl() + "/slow"});
  expectMadeUpReason(response, 504, "Client Timeout");
}

// A server that accepts the request and then sends nothing, or next to nothing, is given up on
// after the stall time. Without the stall check each case would end well inside the total
// time-out, after 30 s, with a full reply.
TEST(HttpClient, AServerThatStallsIs504AfterTheStallTime) {
  struct Case {
    const char* name;
    ScriptedReply reply;
  };
  const Case cases[] = {
      {"no answer", {.delay = std::chrono::seconds(30)}},
      {"trickled body",
       {.body = "x",
        .chunked = true,
        .repeats = 300,
        .chunkPause = std::chrono::milliseconds(100)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server;
    server.enqueue(c.reply);
    HttpClient client({.totalTimeout = std::chrono::minutes(5),
                       .stallSpeed = 100,
                       .stallTime = std::chrono::seconds(1)});
    auto response = client.send({.method = "GET", .uri = server.baseUrl() + "/slow"});
    expectMadeUpReason(response, 504, "Client Timeout");
  }
}

// With the client's own stall speed, a reply slower than 1 KiB a second is a stall, however
// steadily it comes; a faster one is read to its end. Each body ends after some seconds, so a
// check that took the slow one for alive would see it whole.
TEST(HttpClient, TheStallSpeedIsOneKibASecond) {
  struct Case {
    const char* name;
    ScriptedReply reply;
    int status;
  };
  const Case cases[] = {
      // 4 bytes a second for 6 s.
      {"4 B/s",
       {.body = "x", .chunked = true, .repeats = 24, .chunkPause = std::chrono::milliseconds(250)},
       504},
      // 4 KiB a second for 3 s.
      {"4 KiB/s",
       {.body = std::string(400, 'x'),
        .chunked = true,
        .repeats = 30,
        .chunkPause = std::chrono::milliseconds(100)},
       200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server;
    server.enqueue(c.reply);
    HttpClientOptions options;
    options.stallTime = std::chrono::seconds(2);
    HttpClient client(options);
    auto response = client.send({.method = "GET", .uri = server.baseUrl() + "/slow"});
    EXPECT_EQ(response.status, c.status) << response.reason;
  }
}

TEST(HttpClient, ARequestsOwnTotalTimeoutBoundsThatRequestOnly) {
  LoopbackServer server;
  server.enqueue({.body = "late", .delay = std::chrono::seconds(20)});
  server.enqueue({.body = "in time", .delay = std::chrono::milliseconds(700)});
  HttpClient client({.totalTimeout = std::chrono::seconds(60), .stallSpeed = 0});
  auto shortBound = client.send({.method = "POST",
                                 .uri = server.baseUrl() + "/stage",
                                 .body = std::string("{}"),
                                 .totalTimeout = std::chrono::milliseconds(300)});
  expectMadeUpReason(shortBound, 504, "Client Timeout");
  auto clientBound = client.send({.method = "GET", .uri = server.baseUrl() + "/next"});
  EXPECT_EQ(clientBound.status, 200);
  EXPECT_EQ(clientBound.body, "in time");
}

// A caller may give up on an exchange: while the server has the request and says nothing, or
// before anything is sent. Without the stall check and within the total time-out, only the
// caller's word ends the wait.
TEST(HttpClient, AnExchangeIsAbandonedWhenTheCallerSaysSo) {
  LoopbackServer server;
  server.setDefaultReply({.body = "late", .delay = std::chrono::seconds(20)});
  HttpClient client({.totalTimeout = std::chrono::seconds(60), .stallSpeed = 0});
  const std::string origin = "http://127.0.0.1:" + std::to_string(server.port());
  try {
    client.send({.method = "POST",
                 .uri = server.baseUrl() + "/stage?key=v",
                 .body = std::string("{}"),
                 .abandon = [&] { return !server.requests().empty(); }});
    ADD_FAILURE() << "not abandoned";
  } catch (const HttpAbandonedError& error) {
    EXPECT_EQ(std::string(error.what()), "HTTP POST " + origin + " failed: abandoned");
  }
  EXPECT_THROW(
      client.send({.method = "GET", .uri = server.baseUrl() + "/", .abandon = [] { return true; }}),
      HttpAbandonedError);
  EXPECT_EQ(server.requests().size(), 1U) << "nothing is sent once abandoned";
}

// Asking along the way changes nothing for an exchange that is never given up on: the reply,
// the request's body, and the connection kept for the next request.
TEST(HttpClient, AnExchangeThatMayBeAbandonedRunsAsAnyOther) {
  testing::TempDir dir;
  const std::string content(300 * 1024, 'z');
  const auto file = dir.write("bundle.bin", content);
  LoopbackServer server;
  server.enqueue({.body = "first", .delay = std::chrono::milliseconds(300)});
  server.enqueue({.status = 404, .body = "second"});
  HttpClient client;
  int asked = 0;
  const auto never = [&] {
    ++asked;
    return false;
  };
  auto first = client.send(
      {.method = "POST",
       .uri = server.baseUrl() + "/up",
       .body = MultipartFilePart{"bundle", "bundle.zip", "application/octet-stream", file},
       .abandon = never});
  auto second = client.send({.method = "GET", .uri = server.baseUrl() + "/", .abandon = never});
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.body, "first");
  EXPECT_EQ(second.status, 404);
  EXPECT_EQ(second.body, "second");
  EXPECT_GT(asked, 2);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2U);
  ASSERT_EQ(requests[0].parts.size(), 1U);
  EXPECT_EQ(requests[0].parts[0].content, content);
  EXPECT_EQ(requests[1].remotePort, requests[0].remotePort);
}

// Peak resident memory of the process so far, in KiB.
long peakResidentKib() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) {
    text += piece;
  }
  return text;
}

struct BodyCase {
  const char* name;
  ScriptedReply reply;
  std::string expectedBody;
  bool truncated;
};

void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.name; }

class BodyOfAReplyThatIsNotUsed : public ::testing::TestWithParam<BodyCase> {};

// Of a reply that is not 2xx only the start is kept, and the transfer stops there; a 2xx reply
// in the same case is read in full.
TEST_P(BodyOfAReplyThatIsNotUsed, IsReadUpToTheCapOnly) {
  const BodyCase& c = GetParam();
  LoopbackServer server;
  server.enqueue(c.reply);
  HttpClient client(
      {.totalTimeout = std::chrono::seconds(30), .maxBodySize = 100, .maxUnusedBodySize = 20});
  auto response = client.send({.method = "GET", .uri = server.baseUrl() + "/x"});
  EXPECT_EQ(response.status, c.reply.status);
  EXPECT_EQ(response.reason, "");
  EXPECT_EQ(response.body, c.expectedBody);
  EXPECT_EQ(response.bodyTruncated, c.truncated);
  EXPECT_EQ(response.header("Content-Type"), c.reply.contentType);

  // The connection was closed after a cut, and the client still works.
  server.enqueue({.body = "next"});
  EXPECT_EQ(client.send({.method = "GET", .uri = server.baseUrl() + "/y"}).body, "next");
}

INSTANTIATE_TEST_SUITE_P(
    HttpClient, BodyOfAReplyThatIsNotUsed,
    ::testing::Values(
        BodyCase{"underTheCap", {.status = 404, .body = "not found"}, "not found", false},
        BodyCase{"atTheCap", {.status = 500, .body = repeated("e", 20)}, repeated("e", 20), false},
        BodyCase{"overTheCap",
                 {.status = 400, .body = repeated("0123456789", 3)},
                 "01234567890123456789",
                 true},
        BodyCase{"overTheCapChunked",
                 {.status = 404, .body = "abcdefg", .chunked = true, .repeats = 4},
                 "abcdefgabcdefgabcdef",
                 true},
        BodyCase{"redirect", {.status = 302, .body = repeated("r", 21)}, repeated("r", 20), true},
        BodyCase{"usedBodyIsKeptWhole",
                 {.status = 201, .body = "abcdefg", .chunked = true, .repeats = 4},
                 repeated("abcdefg", 4),
                 false}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A registered secret that a body quotes, as it is, percent-encoded or JSON-escaped, is kept
// whole for masking to find, or not kept at all: wherever it lies across the cap, the cut goes
// back to its start. One not registered is cut.
TEST(HttpClient, TheCutOfAnUnusedBodyGoesBackToTheStartOfASecretThatItWouldSplit) {
  const std::size_t cap = HttpClientOptions{}.maxUnusedBodySize;
  const std::string token = "ghp_Abcdefghij0123456789abcdefghij01";
  const std::string key = "ak/Q7+Zr9=xYb4/Tn+Wp2=Lc";
  const std::string other = "unregistered-0123456789";
  const std::vector<std::string> spellings = {
      token, "ak%2FQ7%2bZr9%3DxYb4%2fTn+Wp2%3dLc", R"(ak\/Q7\u002BZr9\u003dxYb4\/Tn+Wp2=Lc)",
      R"(\u0067hp_Abcdefghij%30123456789abcdefghij0\u0031)"};
  LoopbackServer server;
  HttpClient client;
  client.addSecret(token);
  client.addSecret(key);
  std::vector<std::string> quotes = spellings;
  quotes.push_back(other);
  for (const std::string& quoted : quotes) {
    for (std::size_t at = cap - quoted.size() - 1; at <= cap + 1; ++at) {
      SCOPED_TRACE(quoted + " at " + std::to_string(at));
      std::string body(cap + 256, '.');
      body.replace(at, quoted.size(), quoted);
      server.enqueue({.status = 404, .body = body});
      const auto response = client.send({.method = "GET", .uri = server.baseUrl() + "/"});
      const bool split = quoted != other && at < cap && at + quoted.size() > cap;
      EXPECT_TRUE(response.bodyTruncated);
      EXPECT_EQ(response.body.size(), split ? at : cap);
      EXPECT_EQ(response.body, body.substr(0, response.body.size()));
    }
  }
}

struct SplitCase {
  const char* name;
  std::vector<std::string> secrets;
  // The body of a 404, cut at 20 bytes.
  std::string body;
  std::string kept;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SecretsAtTheCut : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SecretsAtTheCut, KeepWhatTheBytesAfterTheCutShow) {
  const SplitCase& c = GetParam();
  LoopbackServer server;
  server.enqueue({.status = 404, .body = c.body});
  HttpClient client({.maxUnusedBodySize = 20});
  for (const std::string& secret : c.secrets) {
    client.addSecret(secret);
  }
  const auto response = client.send({.method = "GET", .uri = server.baseUrl() + "/"});
  EXPECT_TRUE(response.bodyTruncated);
  EXPECT_EQ(response.body, c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    HttpClient, SecretsAtTheCut,
    ::testing::Values(
        // The bytes after the cap show that the secret does not go on.
        SplitCase{"ANearMissIsCutAtTheCap",
                  {"SECRET-0123456789"},
                  "................SECRET-0000000000",
                  "................SECR"},
        SplitCase{"ASecretEndingAtTheCapStaysWhole",
                  {"SECRET-0123456789"},
                  "...SECRET-0123456789.....",
                  "...SECRET-0123456789"},
        // Going back to the start of the one, the cut would split the other.
        SplitCase{"OverlappingSecretsGoTogether",
                  {"AAAA1111BBBB", "1111BBBBCCCC"},
                  "........AAAA1111BBBBCCCC....",
                  "........"},
        SplitCase{"TwoSecretsInARow",
                  {"AAAA1111BBBB", "CCCC2222DDDD"},
                  "....AAAA1111BBBBCCCC2222DDDD",
                  "....AAAA1111BBBB"},
        // The cap falls inside one escape of a spelled secret.
        SplitCase{"APercentEncodedSecret",
                  {"ak/Q7+Zr9=xY"},
                  "..........ak%2FQ7%2bZr9%3DxY...",
                  ".........."},
        SplitCase{"AJsonEscapedSecret", {"ak/Q7+Zr9=xY"}, R"(....ak\/Q7\u002BZr9=xY...)", "...."},
        SplitCase{"ASpelledNearMissIsCutAtTheCap",
                  {"ak/Q7+Zr9=xY"},
                  R"(.......ak\/Q7\u002BZr9=xZ...)",
                  R"(.......ak\/Q7\u002BZ)"},
        SplitCase{"OverlappingSpelledSecretsGoTogether",
                  {"AAAA1111BBBB", "1111BBBBCCCC"},
                  "....AAAA%31111BBBB%43CCC....",
                  "...."}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The bytes received end inside a spelling of a secret that began before the cap: as far as they
// show, it goes on past the cap.
TEST(HttpClient, ASpellingThatTheBytesReceivedEndInsideCountsAsWhole) {
  LoopbackServer server;
  server.enqueue({.status = 404,
                  .body = ".ak%2FQ7%2BZr9",
                  .chunked = true,
                  .repeats = 2,
                  .chunkPause = std::chrono::milliseconds(50)});
  HttpClient client({.maxUnusedBodySize = 20});
  client.addSecret("ak/Q7+Zr9=xY");
  const auto response = client.send({.method = "GET", .uri = server.baseUrl() + "/"});
  EXPECT_TRUE(response.bodyTruncated);
  EXPECT_EQ(response.body, ".ak%2FQ7%2BZr9.");
}

TEST(HttpClient, A2xxBodyOverTheLimitIsAnErrorNamingTheLimit) {
  LoopbackServer server;
  server.enqueue({.body = repeated("b", 100)});
  server.enqueue({.body = repeated("b", 101)});
  HttpClient client({.maxBodySize = 100});
  EXPECT_EQ(client.send({.method = "GET", .uri = server.baseUrl() + "/at"}).body.size(), 100u);
  try {
    client.send({.method = "GET", .uri = server.baseUrl() + "/over?token=abc"});
    ADD_FAILURE() << "a body over the limit was accepted";
  } catch (const HttpReplyTooLargeError& error) {
    EXPECT_EQ(std::string(error.what()),
              "HTTP GET http://127.0.0.1:" + std::to_string(server.port()) +
                  " failed: the reply body is longer than the limit of 100 bytes");
  }
}

TEST(HttpClient, ARequestMaySetItsOwnBodyLimit) {
  LoopbackServer server;
  server.setDefaultReply({.body = repeated("b", 101)});
  HttpClient client({.maxBodySize = 100});
  EXPECT_EQ(
      client.send({.method = "GET", .uri = server.baseUrl() + "/", .maxBodySize = 101}).body.size(),
      101u);
  EXPECT_THROW(client.send({.method = "GET", .uri = server.baseUrl() + "/", .maxBodySize = 50}),
               HttpReplyTooLargeError);
}

// A connection that ends before any reply is told apart from the other transport errors: it is
// worth sending again.
TEST(HttpClient, AConnectionClosedWithoutReplyIsALostConnection) {
  LoopbackServer server;
  server.enqueue({.closeWithoutReply = true});
  HttpClient client;
  try {
    client.send({.method = "GET", .uri = server.baseUrl() + "/dropped?token=abc"});
    ADD_FAILURE() << "no error";
  } catch (const HttpConnectionLostError& error) {
    const std::string message = error.what();
    EXPECT_EQ(message.rfind(
                  "HTTP GET http://127.0.0.1:" + std::to_string(server.port()) + " failed: ", 0),
              0u)
        << message;
    EXPECT_EQ(message.find("token=abc"), std::string::npos) << message;
  }
  EXPECT_EQ(client.send({.method = "GET", .uri = server.baseUrl() + "/next"}).status, 200);
}

struct CutCase {
  const char* name;
  // What the server sends before it closes the connection.
  std::string reply;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class AReplyCutInsideItsHead : public ::testing::TestWithParam<CutCase> {};

// curl alone takes what came of a header block that never ended for a whole reply without a
// body. The connection ended before the reply did: it fails as one that sent nothing at all.
TEST_P(AReplyCutInsideItsHead, IsALostConnectionAsWithoutAnyReply) {
  testing::RawReplyServer server;
  server.enqueue("");
  server.enqueue(GetParam().reply);
  HttpClient client;
  const HttpRequest request{.method = "GET", .uri = server.baseUrl() + "/cut"};
  const auto lost = [&]() -> std::string {
    try {
      const HttpResponse response = client.send(request);
      return "a reply of status " + std::to_string(response.status);
    } catch (const HttpConnectionLostError& error) {
      return error.what();
    }
  };

  const std::string withoutReply = lost();
  EXPECT_EQ(withoutReply.rfind("HTTP GET " + server.baseUrl() + " failed: ", 0), 0u)
      << withoutReply;
  EXPECT_EQ(lost(), withoutReply);
  // The default reply, whole.
  EXPECT_EQ(client.send(request).body, "{}");
}

INSTANTIATE_TEST_SUITE_P(
    HttpClient, AReplyCutInsideItsHead,
    ::testing::Values(
        CutCase{"TheStatusLineOnly", "HTTP/1.1 200 OK\r\n"},
        CutCase{"InAHeaderName", "HTTP/1.1 200 OK\r\nContent-Le"},
        CutCase{"BeforeTheBlankLine", "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"},
        // The interim reply's head ended; the final one's did not.
        CutCase{"AfterAnInterimReply", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n"}),
    [](const ::testing::TestParamInfo<CutCase>& c) { return std::string(c.param.name); });

TEST(HttpClient, AReplyAfterAnInterimOneIsWhole) {
  testing::RawReplyServer server;
  server.enqueue("HTTP/1.1 100 Continue\r\n\r\n" + testing::RawReplyServer::wholeReply(200, "[]"));
  HttpClient client;

  const HttpResponse response = client.send({.method = "GET", .uri = server.baseUrl() + "/"});

  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "[]");
  EXPECT_EQ(response.header("Connection"), "close");
}

// curl sends a request again by itself, on a new connection, when one that it reused ends without
// a reply. A request on a connection of its own reaches the server once, whether dropped or
// answered, and leaves the connection kept by the others alone.
TEST(HttpClient, ARequestOnAConnectionOfItsOwnIsSentOnce) {
  testing::TempDir dir;
  const auto file = dir.write("bundle.bin", "zip bytes");
  LoopbackServer server;
  server.enqueue({.body = "kept"});
  server.enqueue({.closeWithoutReply = true});
  HttpClient client;
  const HttpRequest upload{
      .method = "POST",
      .uri = server.baseUrl() + "/up",
      .body = MultipartFilePart{"bundle", "bundle.zip", "application/octet-stream", file},
      .ownConnection = true};

  EXPECT_EQ(client.send({.method = "GET", .uri = server.baseUrl() + "/a"}).body, "kept");
  EXPECT_THROW(client.send(upload), HttpConnectionLostError);
  EXPECT_EQ(client.send(upload).status, 200);
  EXPECT_EQ(client.send({.method = "GET", .uri = server.baseUrl() + "/b"}).status, 200);

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 4U);
  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[2].method, "POST");
  EXPECT_NE(requests[1].remotePort, requests[0].remotePort);
  EXPECT_NE(requests[2].remotePort, requests[1].remotePort);
  EXPECT_NE(requests[2].remotePort, requests[0].remotePort);
  // The GETs shared theirs, which neither upload had taken or closed.
  EXPECT_EQ(requests[3].remotePort, requests[0].remotePort);
}

// A body far longer than any cap (256 MiB, chunked) costs neither memory nor the time to send it:
// the client stops reading at the cap, which the server sees as a reply cut short.
TEST(HttpClient, AnEndlessBodyIsNotReadPastTheLimits) {
  const std::string chunk = repeated("0123456789abcdef", 4096);
  const ScriptedReply endless{.body = chunk, .chunked = true, .repeats = 4096};
  const long peakBefore = peakResidentKib();
  LoopbackServer server;
  ScriptedReply notFound = endless;
  notFound.status = 404;
  server.enqueue(notFound);
  server.enqueue(endless);
  HttpClient client({.totalTimeout = std::chrono::seconds(60)});

  auto response = client.send({.method = "GET", .uri = server.baseUrl() + "/missing"});
  EXPECT_EQ(response.status, 404);
  EXPECT_EQ(response.body.size(), 64u * 1024u);
  EXPECT_TRUE(response.bodyTruncated);
  EXPECT_EQ(server.waitForAbandonedReplies(1, std::chrono::seconds(20)), 1u);

  EXPECT_THROW(client.send({.method = "GET", .uri = server.baseUrl() + "/found"}),
               HttpReplyTooLargeError);
  EXPECT_EQ(server.waitForAbandonedReplies(2, std::chrono::seconds(20)), 2u);

  // Reading either body whole would take 256 MiB at least.
  EXPECT_LT(peakResidentKib() - peakBefore, 64 * 1024);
}

// curl quotes a proxy setting that it cannot use in its message, credentials and all; a reason
// may carry curl's words, never a password.
TEST(HttpClient, KeepsTheProxysCredentialsOutOfItsMessages) {
  struct Case {
    const char* proxy;
    const char* kind;
  };
  const Case cases[] = {
      {"foo://user:s3cret@proxy.invalid:1", "Connection Refused"},
      {"http://user:s3cret@bad proxy:1", "Unknown Host"},
      {"user:s3cret@bad proxy:1", "Unknown Host"},
  };
  ScopedVariable noProxy("no_proxy", "");
  ScopedVariable upperNoProxy("NO_PROXY", "");
  HttpClient client;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proxy);
    ScopedVariable proxy("http_proxy", c.proxy);
    const auto response = client.send({.method = "GET", .uri = "http://127.0.0.1:9/"});
    expectMadeUpReason(response, 503, c.kind);
    EXPECT_EQ(response.reason.find("s3cret"), std::string::npos) << response.reason;
  }
}

class HttpsClient : public ::testing::Test {
 protected:
  testing::TempDir m_dir;
};

TEST_F(HttpsClient, TrustsTheTestCaGivenAsOption) {
  auto certificates = testing::makeTestCertificates(m_dir.path() / "certs");
  LoopbackServer server(certificates);
  ASSERT_EQ(server.baseUrl().substr(0, 8), "https://");
  HttpClient client({.extraCaFile = certificates.caCertificate});
  auto response = client.send({.method = "GET", .uri = server.baseUrl() + "/secure"});
  EXPECT_EQ(response.status, 200);
  auto localhost = client.send(
      {.method = "GET", .uri = "https://localhost:" + std::to_string(server.port()) + "/named"});
  EXPECT_EQ(localhost.status, 200);
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(server.requests()[0].path, "/secure");
}

TEST_F(HttpsClient, KeepsOneConnectionOpenForItsRequests) {
  auto certificates = testing::makeTestCertificates(m_dir.path() / "certs");
  LoopbackServer plain;
  LoopbackServer secure(certificates);
  HttpClient client({.extraCaFile = certificates.caCertificate});
  for (LoopbackServer* server : {&plain, &secure}) {
    SCOPED_TRACE(server->baseUrl());
    for (const std::string path : {"/one", "/two", "/three"}) {
      EXPECT_EQ(client.send({.method = "GET", .uri = server->baseUrl() + path}).status, 200);
    }
    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].remotePort, requests[0].remotePort);
    EXPECT_EQ(requests[2].remotePort, requests[0].remotePort);
  }
}

TEST_F(HttpsClient, AnUntrustedCertificateIsAnErrorNotA503) {
  auto certificates = testing::makeTestCertificates(m_dir.path() / "certs");
  LoopbackServer server(certificates);
  HttpClient client;
  try {
    client.send({.method = "GET", .uri = server.baseUrl() + "/secure?token=abc"});
    ADD_FAILURE() << "an untrusted certificate was accepted";
  } catch (const HttpTransportError& error) {
    std::string message = error.what();
    EXPECT_NE(message.find("https://127.0.0.1:" + std::to_string(server.port())), std::string::npos)
        << message;
    EXPECT_EQ(message.find("token=abc"), std::string::npos) << message;
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpsClient, ACertificateForAnotherHostIsAnError) {
  auto certificates = testing::makeTestCertificates(m_dir.path() / "certs", {"DNS:example.test"});
  LoopbackServer server(certificates);
  HttpClient client({.extraCaFile = certificates.caCertificate});
  EXPECT_THROW(client.send({.method = "GET", .uri = server.baseUrl() + "/"}), HttpTransportError);
  EXPECT_TRUE(server.requests().empty());
}

TEST(HttpClient, RefusesHeaderValuesThatWouldSplitTheRequestWithoutNamingTheValue) {
  struct Case {
    const char* name;
    std::string value;
  };
  const Case cases[] = {
      {"bare LF", "k3y\nX-Injected: 1"},  {"bare CR", "k3y\rX-Injected: 1"},
      {"CR LF", "k3y\r\nX-Injected: 1"},  {"NUL", std::string("k3y\0X-Injected: 1", 17)},
      {"line break at the end", "k3y\n"},
  };
  LoopbackServer server;
  HttpClient client;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      client.send({.method = "GET",
                   .uri = server.baseUrl() + "/",
                   .headers = {{"Accept", "*/*"}, {"Ostrevane-Api-Key", c.value}}});
      ADD_FAILURE() << "sent a header value holding " << c.name;
    } catch (const std::invalid_argument& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find("Ostrevane-Api-Key"), std::string::npos) << message;
      EXPECT_EQ(message.find("k3y"), std::string::npos) << message;
      EXPECT_EQ(message.find("Injected"), std::string::npos) << message;
    }
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST(HttpClient, RefusesHeaderNamesAndMethodsThatAreNoTokens) {
  HttpClient client;
  EXPECT_THROW(
      client.send({.method = "GET", .uri = "http://127.0.0.1:9/", .headers = {{"A B", "x"}}}),
      std::invalid_argument);
  EXPECT_THROW(client.send({.method = "GE T", .uri = "http://127.0.0.1:9/"}),
               std::invalid_argument);
}

TEST(HttpClient, AMissingMultipartFileIsAnErrorBeforeAnythingIsSent) {
  testing::TempDir dir;
  LoopbackServer server;
  HttpClient client;
  EXPECT_THROW(
      client.send({.method = "POST",
                   .uri = server.baseUrl() + "/",
                   .body = MultipartFilePart{"bundle", "bundle.zip", "application/octet-stream",
                                             dir.path() / "missing.zip"}}),
      std::system_error);
  EXPECT_TRUE(server.requests().empty());
}

TEST(HttpClient, OnlyHttpAndHttpsAreSpoken) {
  testing::TempDir dir;
  auto file = dir.write("secret.txt", "secret");
  HttpClient client;
  EXPECT_THROW(client.send({.method = "GET", .uri = "file://" + file.string()}),
               HttpTransportError);
}

}  // namespace
}  // namespace ostrevane::adapter

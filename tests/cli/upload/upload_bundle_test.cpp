#include "cli/upload/upload_bundle.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "adapter/http_client.hpp"
#include "cli/run/ostrevane_context.hpp"
#include "data/builders/file.hpp"
#include "data/builders/note.hpp"
#include "support/cli_upload.hpp"
#include "support/loopback_server.hpp"
#include "support/run_context_builder.hpp"
#include "support/run_directories.hpp"
#include "support/temp_dir.hpp"
#include "support/test_certificates.hpp"

namespace ostrevane::cli::upload {
namespace {

namespace fs = std::filesystem;
using data::DataEvent;
using ostrevane::testing::LoopbackServer;
using ostrevane::testing::NameValue;
using ostrevane::testing::readFile;
using ostrevane::testing::RecordedRequest;
using ostrevane::testing::ScriptedReply;
using ostrevane::testing::TempDir;
using testing::entriesOf;
using testing::readBundle;

constexpr const char* kApiKey = "s3cr3t-Api-Key";

// One call's run context, built as the root command builds it; the working and temporary
// directories are the test's own.
class UploadBundleTest : public ::testing::Test {
 protected:
  void makeRun(const std::string& baseUrl, env::Environment::Entries variables,
               bool verbose = false) {
    run.emplace(testing::RunContextOptions{.variables = std::move(variables),
                                           .verbose = verbose,
                                           .attachmentsDir = attachments.path(),
                                           .baseUrl = baseUrl,
                                           .http = clientOptions});
  }

  LoopbackServer& startServer() { return runningServer.emplace(); }

  void makeRun(const std::string& baseUrl) { makeRun(baseUrl, {{"OSTREVANE_API_KEY", kApiKey}}); }

  core::OstrevaneResult<CollectResponse> upload(
      const std::vector<DataEvent>& events, bool quiet = false,
      std::optional<port::CommitSHA> sha = port::CommitSHA::of("abc123"),
      std::optional<port::CommitRef> ref = port::CommitRef::of("refs/heads/main")) {
    return uploadBundle(*run->context,
                        {events, build, std::move(sha), std::move(ref),
                         port::Submitter::of(port::SubmitterType::user, "octo cat"),
                         quiet ? Progress::quiet : Progress::shown},
                        UploadDirectories{dirs.work(), dirs.tmp()});
  }

  std::vector<DataEvent> someEvents() {
    return {data::builders::Note(port::random(data::DataEventId::factory(), run->randoms), 1,
                                 "title", "content")};
  }

  // What the run printed on standard output.
  std::string printed() const { return run->out.str(); }

  // The upload's archive file and staging directory are gone, whatever the outcome.
  void TearDown() override { EXPECT_EQ(dirs.tmpEntries(), std::vector<std::string>{}); }

  std::vector<std::string> buildCopies() const {
    return fs::exists(dirs.work() / "build") ? entriesOf(dirs.work() / "build")
                                             : std::vector<std::string>{};
  }

  ostrevane::testing::RunDirectories dirs;
  TempDir attachments;
  adapter::HttpClientOptions clientOptions;
  // Before the run, so that the run's client goes first: a server waits for the connections
  // that clients keep open before it stops.
  std::optional<LoopbackServer> runningServer;
  std::optional<testing::RunContextFixture> run;
  const core::BuildDescriptor build{port::OrgId::of("acme"), port::ProjectId::of("widgets & co"),
                                    port::ModuleId::of("build"), port::BuildId::of("4711_2")};
};

TEST_F(UploadBundleTest, SendsOneAuthenticatedMultipartPostOfTheBundle) {
  LoopbackServer& server = startServer();
  server.enqueue({.status = 200,
                  .body = R"({"build":"https://app.example/builds/42","other":[1,{"x":null}]})"});
  makeRun(server.baseUrl());
  const auto events = someEvents();

  const auto result = upload(events);

  ASSERT_TRUE(result.isSuccess()) << result.toString();
  EXPECT_EQ(result.value(), CollectResponse{port::Uri::of("https://app.example/builds/42")});
  EXPECT_EQ(printed(), "Collecting events to " + server.baseUrl() +
                           " ... done\nBuild: https://app.example/builds/42\n");

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const RecordedRequest& request = requests[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.version, "HTTP/1.1");
  EXPECT_EQ(request.path, "/v1/collect/bundle");
  EXPECT_EQ(request.queryParameters, (std::vector<NameValue>{{"submitter", "octo cat"},
                                                             {"org", "acme"},
                                                             {"project", "widgets & co"},
                                                             {"module", "build"},
                                                             {"build", "4711_2"},
                                                             {"sha", "abc123"},
                                                             {"ref", "refs/heads/main"}}));
  EXPECT_EQ(request.header("Ostrevane-Api-Key"), kApiKey);
  EXPECT_EQ(request.headerCount("Ostrevane-Api-Key"), 1u);
  EXPECT_EQ(request.headerCount("Expect"), 0u);
  ASSERT_TRUE(request.header("Content-Type"));
  EXPECT_EQ(request.header("Content-Type")->rfind("multipart/form-data; boundary=", 0), 0u);

  ASSERT_EQ(request.parts.size(), 1u);
  const auto& part = request.parts[0];
  EXPECT_EQ(part.name, "bundle");
  EXPECT_EQ(part.fileName, "bundle.zip");
  EXPECT_EQ(part.contentType, "application/octet-stream");

  // The part is the archive whose copy stays under "build".
  const auto copies = buildCopies();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(part.content, readFile(dirs.work() / "build" / copies[0]));
  const auto bundle = readBundle(dirs.work() / "build" / copies[0]);
  ASSERT_EQ(bundle.events.size(), 1u);
  EXPECT_EQ(bundle.events[0], data::with(events[0], data::AttributeMap{{"source.type", "CLI"}}));
}

TEST_F(UploadBundleTest, LeavesOutTheShaAndRefWhenUnknown) {
  LoopbackServer& server = startServer();
  makeRun(server.baseUrl());

  ASSERT_TRUE(upload({}, false, std::nullopt, std::nullopt).isSuccess());

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].query,
            "submitter=octo+cat&org=acme&project=widgets+%26+co&module=build&build=4711_2");
}

// Replies other than 200 are reported by their status alone; 200 with {} has no build.
TEST_F(UploadBundleTest, ReportsTheReplyByItsStatus) {
  struct Case {
    ScriptedReply reply;
    std::string printed;
    std::optional<std::string> failure;  // absent: success without a build address
  };
  const Case cases[] = {
      {{.status = 200, .body = "{}"}, "done\n", std::nullopt},
      {{.status = 200, .body = R"({"build":null,"id":"x"})"}, "done\n", std::nullopt},
      {{.status = 404, .body = R"({"build":"https://app.example/not-read"})"}, "[404]\n", "404 "},
      {{.status = 503, .body = "busy"}, "[503]\n", "503 "},
      {{.status = 302, .body = "", .headers = {{"Location", "/elsewhere"}}}, "[302]\n", "302 "},
  };
  LoopbackServer& server = startServer();
  makeRun(server.baseUrl());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printed);
    server.enqueue(c.reply);
    run->out.str("");

    const auto result = upload(someEvents());

    EXPECT_EQ(printed(), "Collecting events to " + server.baseUrl() + " ... " + c.printed);
    if (c.failure) {
      ASSERT_TRUE(result.isFailure());
      EXPECT_EQ(result.failure(), core::OstrevaneFailure(core::CliError{*c.failure}));
    } else {
      ASSERT_TRUE(result.isSuccess()) << result.toString();
      EXPECT_EQ(result.value(), CollectResponse{});
    }
  }
  // No redirect is followed: one request per call.
  EXPECT_EQ(server.requests().size(), std::size(cases));
}

TEST_F(UploadBundleTest, ARefusedConnectionIsA503FailureNotAnError) {
  int port = 0;
  {
    LoopbackServer gone;
    port = gone.port();
  }
  makeRun("http://127.0.0.1:" + std::to_string(port));

  const auto result = upload(someEvents());

  ASSERT_TRUE(result.isFailure());
  EXPECT_EQ(result.failure().message().rfind("503 Client Error: Connection Refused", 0), 0u)
      << result.failure().message();
  EXPECT_EQ(printed(),
            "Collecting events to http://127.0.0.1:" + std::to_string(port) + " ... [503]\n");
  // The copy under "build" stays although the upload failed.
  EXPECT_EQ(buildCopies().size(), 1u);
}

TEST_F(UploadBundleTest, AnApiKeyThatCannotBeReadStopsBeforeAnythingIsAssembled) {
  struct Case {
    env::Environment::Entries variables;
    std::string message;
  };
  const Case cases[] = {
      {{}, "env 'OSTREVANE_API_KEY' is required"},
      {{{"OSTREVANE_API_KEY", " "}}, "env 'OSTREVANE_API_KEY' must be string"},
  };
  LoopbackServer& server = startServer();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    makeRun(server.baseUrl(), c.variables);  // with an output of its own

    const auto result = upload(someEvents());

    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.failure(), core::OstrevaneFailure(core::CliError{c.message}));
    EXPECT_EQ(printed(), "Collecting events to " + server.baseUrl() + " ... " + c.message + "\n");
  }
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(buildCopies(), std::vector<std::string>{});
}

TEST_F(UploadBundleTest, AFailedValidationIsPrintedAndReturnedUnchanged) {
  LoopbackServer& server = startServer();
  makeRun(server.baseUrl());
  const DataEvent invalid(data::DataEventType::note(),
                          port::random(data::DataEventId::factory(), run->randoms), 1);

  const auto result = upload({invalid});

  ASSERT_TRUE(result.isFailure());
  ASSERT_NE(result.failure().as<core::EventValidationFailed>(), nullptr);
  EXPECT_EQ(result.failure().message(), "Failed to validate event attribute 'note.title'");
  EXPECT_EQ(printed(), "Collecting events to " + server.baseUrl() +
                           " ... Failed to validate event attribute 'note.title'\n");
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(buildCopies(), std::vector<std::string>{});
}

TEST_F(UploadBundleTest, QuietPrintsNothingButTheVerboseLinesWhichNeverShowTheKey) {
  LoopbackServer& server = startServer();
  server.setDefaultReply({.status = 200, .body = R"({"build":"https://app.example/b/1"})"});

  makeRun(server.baseUrl(), {{"OSTREVANE_API_KEY", kApiKey}}, /*verbose=*/false);
  const std::string at = io::formatUtcMicros(run->clock.nowMicros()) + ":  ";
  ASSERT_TRUE(upload(someEvents(), /*quiet=*/true).isSuccess());
  EXPECT_EQ(printed(), "");

  makeRun(server.baseUrl(), {{"OSTREVANE_API_KEY", kApiKey}}, /*verbose=*/true);
  ASSERT_TRUE(upload(someEvents(), /*quiet=*/true).isSuccess());
  const auto quietLines = testing::linesOf(printed());
  ASSERT_FALSE(quietLines.empty());
  EXPECT_EQ(quietLines.front(), at + "Collecting bundled events");
  for (const auto& line : quietLines) {
    EXPECT_EQ(line.rfind(at, 0), 0u) << "not a verbose line: " << line;
  }

  // Not quiet: the verbose line follows the progress text on its line.
  run->out.str("");
  ASSERT_TRUE(upload(someEvents(), /*quiet=*/false).isSuccess());
  const std::string shown = printed();
  EXPECT_EQ(shown.rfind("Collecting events to " + server.baseUrl() + " ... " + at +
                            "Collecting bundled events\n",
                        0),
            0u)
      << shown;
  EXPECT_NE(shown.find("\ndone\nBuild: https://app.example/b/1\n"), std::string::npos) << shown;
  EXPECT_EQ(shown.find(kApiKey), std::string::npos);
  EXPECT_EQ(run->err.str(), "");
}

TEST_F(UploadBundleTest, PrintedAddressesHideTheirUserInformation) {
  LoopbackServer& server = startServer();
  server.enqueue({.status = 200, .body = R"({"build":"https://viewer:pa55@app.example/b/7"})"});
  const std::string withSecret = "http://user:hunter2@127.0.0.1:" + std::to_string(server.port());
  makeRun(withSecret);

  ASSERT_TRUE(upload(someEvents()).isSuccess());

  EXPECT_EQ(printed(),
            "Collecting events to http://***@127.0.0.1:" + std::to_string(server.port()) +
                " ... done\nBuild: https://***@app.example/b/7\n");
}

TEST_F(UploadBundleTest, ErrorsOfTheAssemblyAndOfTheReplyAreRaisedAfterTheArchiveIsRemoved) {
  LoopbackServer& server = startServer();
  server.setDefaultReply({.status = 200, .body = "<html>not json</html>"});
  makeRun(server.baseUrl());

  // A reply of 200 that is no JSON object: "done" is printed, then the error raised.
  EXPECT_ANY_THROW(upload(someEvents()));
  EXPECT_EQ(printed(), "Collecting events to " + server.baseUrl() + " ... done\n");

  const DataEvent missingFile =
      data::builders::File(port::random(data::DataEventId::factory(), run->randoms), 1, "gone",
                           "gone.txt", "text/plain", data::attributes::FileCategory::event);
  EXPECT_THROW(upload({missingFile}), std::system_error);
  EXPECT_EQ(server.requests().size(), 1u);
}

// An error raised while the progress line is open ends it with one line end, so that what is
// printed next starts a line of its own; a verbose line has ended it already, and a quiet
// upload prints nothing.
TEST_F(UploadBundleTest, AnErrorRaisedWhileTheProgressLineIsOpenEndsItOnce) {
  LoopbackServer& server = startServer();
  const auto missingFile = [&] {
    return data::builders::File(port::random(data::DataEventId::factory(), run->randoms), 1, "gone",
                                "gone.txt", "text/plain", data::attributes::FileCategory::event);
  };
  makeRun(server.baseUrl());
  EXPECT_THROW(upload({missingFile()}), std::system_error);
  EXPECT_EQ(printed(), "Collecting events to " + server.baseUrl() + " ... \n");

  run->out.str("");
  EXPECT_THROW(upload({missingFile()}, /*quiet=*/true), std::system_error);
  EXPECT_EQ(printed(), "");

  makeRun(server.baseUrl(), {{"OSTREVANE_API_KEY", kApiKey}}, /*verbose=*/true);
  EXPECT_THROW(upload({missingFile()}), std::system_error);
  const std::string shown = printed();
  EXPECT_EQ(shown.rfind("Collecting events to " + server.baseUrl() + " ... ", 0), 0u) << shown;
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), '\n') << shown;
  EXPECT_EQ(shown.find("\n\n"), std::string::npos) << shown;
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(UploadBundleTest, AnIdentityValueOverTheLimitIsRaisedInOurWordsBeforeAnythingIsDone) {
  LoopbackServer& server = startServer();
  makeRun(server.baseUrl());
  const std::string atLimit(65536, 'v');
  const std::string over(65537, 'v');
  const std::string megabytes(9'000'000, 'm');
  struct Case {
    core::BuildDescriptor build;
    std::string sha;
    std::string ref;
    std::string submitter;
    std::string message;  // empty: sent
  };
  const auto descriptor = [](const std::string& org, const std::string& project,
                             const std::string& module, const std::string& buildId) {
    return core::BuildDescriptor(port::OrgId::of(org), port::ProjectId::of(project),
                                 port::ModuleId::of(module), port::BuildId::of(buildId));
  };
  const Case cases[] = {
      {descriptor("o", "p", megabytes, "b"), "s", "r", "u",
       "Value of --module too long: 9000000 bytes (limit 65536)"},
      {descriptor(over, "p", "m", "b"), "s", "r", "u",
       "Value of --org too long: 65537 bytes (limit 65536)"},
      {descriptor("o", over, "m", "b"), "s", "r", "u",
       "Value of --project too long: 65537 bytes (limit 65536)"},
      {descriptor("o", "p", "m", over), "s", "r", "u",
       "Value of --build too long: 65537 bytes (limit 65536)"},
      {descriptor("o", "p", "m", "b"), over, "r", "u",
       "Value of --sha too long: 65537 bytes (limit 65536)"},
      {descriptor("o", "p", "m", "b"), "s", over, "u",
       "Value of --ref too long: 65537 bytes (limit 65536)"},
      {descriptor("o", "p", "m", "b"), "s", "r", over,
       "Value of the submitter too long: 65537 bytes (limit 65536)"},
      {descriptor(atLimit, atLimit, atLimit, atLimit), atLimit, atLimit, atLimit, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    run->out.str("");
    const std::size_t before = server.requests().size();
    const UploadRequest request{someEvents(), c.build, port::CommitSHA::of(c.sha),
                                port::CommitRef::of(c.ref),
                                port::Submitter::of(port::SubmitterType::user, c.submitter)};
    if (c.message.empty()) {
      // Sent; the test server refuses so long a request line, as most servers would.
      const auto result =
          uploadBundle(*run->context, request, UploadDirectories{dirs.work(), dirs.tmp()});
      EXPECT_EQ(result.toString(), "Failure(reason=CliError(message=414 ))");
      continue;
    }
    try {
      static_cast<void>(
          uploadBundle(*run->context, request, UploadDirectories{dirs.work(), dirs.tmp()}));
      ADD_FAILURE() << "uploaded";
    } catch (const std::length_error& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
    EXPECT_EQ(printed(), "");
    EXPECT_EQ(server.requests().size(), before);
  }
}

class CollectEventsTlsTest : public UploadBundleTest {
 protected:
  TempDir certificatesDir;
  ostrevane::testing::TestCertificates certificates =
      ostrevane::testing::makeTestCertificates(certificatesDir.path());
};

TEST_F(CollectEventsTlsTest, UploadsOverHttpsToAServerTrustedThroughTheTestCa) {
  LoopbackServer& server = runningServer.emplace(certificates);
  server.enqueue({.status = 200, .body = R"({"build":"https://app.example/b/tls"})"});
  clientOptions.extraCaFile = certificates.caCertificate;
  makeRun(server.baseUrl());

  const auto result = upload(someEvents());

  ASSERT_TRUE(result.isSuccess()) << result.toString();
  EXPECT_EQ(result.value(), CollectResponse{port::Uri::of("https://app.example/b/tls")});
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  ASSERT_EQ(requests[0].parts.size(), 1u);
  EXPECT_EQ(requests[0].header("Ostrevane-Api-Key"), kApiKey);
}

TEST_F(CollectEventsTlsTest, AnUntrustedCertificateIsAnErrorNotA503) {
  LoopbackServer& server = runningServer.emplace(certificates);
  makeRun(server.baseUrl());

  EXPECT_THROW(upload(someEvents()), adapter::HttpTransportError);
  EXPECT_EQ(printed(), "Collecting events to " + server.baseUrl() + " ... \n");
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace ostrevane::cli::upload

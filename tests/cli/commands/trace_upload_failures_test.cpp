// `trace` in this process against a service that misbehaves, with the HTTP client's stall check
// and trace's upload bound made small, so that each case costs a second or two: whatever the
// uploads meet, the command runs and the call ends with its status.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "adapter/http_client.hpp"
#include "adapter/production_randoms.hpp"
#include "cli/commands/ostrevane_root_command.hpp"
#include "cli/commands/trace.hpp"
#include "cli/io/clock.hpp"
#include "support/ci_environment.hpp"
#include "support/loopback_server.hpp"
#include "support/run_directories.hpp"
#include "support/scoped_environment.hpp"

namespace ostrevane::cli::testing {
namespace {

using ostrevane::testing::LoopbackServer;
using ostrevane::testing::RunDirectories;
using ostrevane::testing::ScopedCurrentDirectory;
using ostrevane::testing::ScopedVariable;
using ostrevane::testing::ScriptedReply;

adapter::HttpClientOptions smallClientOptions() {
  adapter::HttpClientOptions options;
  options.stallTime = std::chrono::seconds(1);
  return options;
}

struct Case {
  std::string name;
  ScriptedReply reply;
  // The start of each of the two lines on standard error; empty for none.
  std::string err;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class TraceUploadFailures : public ::testing::TestWithParam<Case> {};

TEST_P(TraceUploadFailures, NeverKeepTheCommandFromRunningNorChangeItsStatus) {
  const Case& c = GetParam();
  // The call's working directory (trace's child runs there, the "./build" copies go there) and
  // TMPDIR.
  RunDirectories dirs;
  ScopedVariable tmpdir("TMPDIR", dirs.tmp().string());
  ScopedCurrentDirectory cwd(dirs.work());
  LoopbackServer server;
  server.setDefaultReply(c.reply);

  std::ostringstream out;
  std::ostringstream err;
  io::Terminal terminal(out, err);
  io::SystemClock clock;
  adapter::HttpClient handler(smallClientOptions());
  adapter::ProductionRandoms randoms;
  env::Environment::Entries variables = gitHubVariables();
  variables.emplace_back("OSTREVANE_API_KEY", "k3y");
  auto root = std::make_unique<commands::OstrevaneRootCommand>(env::Environment(variables), clock,
                                                               handler, randoms, terminal);
  root->addSubcommand(std::make_unique<commands::Trace>(std::chrono::milliseconds(1500)));

  const int status =
      commands::OstrevaneCommand::main(*root, {"--base-url=" + server.baseUrl(), "trace", "--name",
                                               "t", "--", "sh", "-c", "touch ran; exit 4"});

  EXPECT_EQ(status, 4) << err.str();
  EXPECT_TRUE(std::filesystem::exists(dirs.work() / "ran"));
  EXPECT_EQ(server.requests().size(), 2U);
  const std::string printed = err.str();
  if (c.err.empty()) {
    EXPECT_EQ(printed, "");
  } else {
    const std::size_t second = printed.find('\n') + 1;
    EXPECT_EQ(printed.rfind(c.err, 0), 0U) << printed;
    EXPECT_EQ(printed.compare(second, c.err.size(), c.err), 0) << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 2) << printed;
  }
  // The attachments directory goes with the root command; the archives went with the uploads.
  root.reset();
  EXPECT_TRUE(std::filesystem::is_empty(dirs.tmp()));
}

INSTANTIATE_TEST_SUITE_P(
    Service, TraceUploadFailures,
    ::testing::Values(
        // Caught by the client's stall check.
        Case{"NeverAnswers", ScriptedReply{.delay = std::chrono::seconds(30)},
             "Upload timed out: 504 Client Error: Client Timeout"},
        // Fast enough for the stall check (2 KB/s), 4 s in all: only trace's own bound ends it.
        Case{"TricklesAboveTheStallSpeed",
             ScriptedReply{.status = 404,
                           .body = std::string(200, ' '),
                           .chunked = true,
                           .repeats = 40,
                           .chunkPause = std::chrono::milliseconds(100)},
             "Upload timed out: 504 Client Error: Client Timeout"},
        // Read up to the client's cap for unused bodies: a failure result, kept quiet.
        Case{"SendsAnEndlessErrorBody",
             ScriptedReply{
                 .status = 404, .body = std::string(4096, 'x'), .chunked = true, .repeats = 0},
             ""},
        // A raised error, reported; the command runs all the same.
        Case{"SendsAnEndless200Body",
             ScriptedReply{.body = std::string(4096, ' '), .chunked = true, .repeats = 0},
             "HTTP POST http://127.0.0.1"}),
    [](const ::testing::TestParamInfo<Case>& param) { return param.param.name; });

}  // namespace
}  // namespace ostrevane::cli::testing

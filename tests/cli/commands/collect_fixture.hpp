#pragma once

// The built program run as a CI step runs it, against a loopback server: an environment built
// from empty (CI variables of GitHub Actions or GitLab CI, the API key, a private TMPDIR), its
// own working directory, and the uploads that the server received opened as bundles.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/bundle/bundle_metadata.hpp"
#include "data/bundle/zip_inspection.hpp"
#include "data/data_event.hpp"
#include "support/ci_environment.hpp"
#include "support/loopback_server.hpp"
#include "support/process_runner.hpp"
#include "support/run_directories.hpp"
#include "util/json_codec.hpp"

namespace ostrevane::cli::testing {

using ostrevane::testing::ArchiveEntry;
using ostrevane::testing::LoopbackServer;
using ostrevane::testing::NameValue;
using ostrevane::testing::ProcessResult;
using ostrevane::testing::RecordedRequest;
using ostrevane::testing::RunDirectories;
using ostrevane::testing::ScriptedReply;

inline constexpr const char* kApiKey = "k3y-s3cr3t";
inline constexpr const char* kSha = kCiSha;

// The CI variable sets as the program's environment: GitHub Actions as it is, GitLab CI with
// the job "lint", the commit kSha and no pipeline name.
inline std::map<std::string, std::string> gitHubRun() {
  const env::Environment::Entries variables = gitHubVariables();
  return {variables.begin(), variables.end()};
}

inline std::map<std::string, std::string> gitLabRun() {
  const env::Environment changed = environmentWith(
      gitLabVariables(),
      {{"CI_PIPELINE_NAME", std::nullopt}, {"CI_JOB_NAME", "lint"}, {"CI_COMMIT_SHA", kSha}});
  return {changed.entries().begin(), changed.entries().end()};
}

// One upload as the server received it, its bundle opened.
struct Upload {
  RecordedRequest request;
  std::vector<ArchiveEntry> members;
  std::vector<data::DataEvent> events;
  // The bytes of the events member (the one ".meta" names) as sent.
  std::string eventsText;
};

class CommandRunFixture : public ::testing::Test {
 protected:
  std::filesystem::path work() const { return m_dirs.work(); }
  std::filesystem::path tmp() const { return m_dirs.tmp(); }

  // The variables of every run besides the CI ones: PATH (trace looks its program up there),
  // the private TMPDIR and the API key.
  std::map<std::string, std::string> baseVariables() const {
    return {{"PATH", "/usr/bin:/bin"}, {"TMPDIR", tmp().string()}, {"OSTREVANE_API_KEY", kApiKey}};
  }

  // Runs the program with `variables` added to the base ones (an empty value removes one).
  // "--base-url" naming the loopback server goes first unless `baseUrl` is given.
  ProcessResult run(const std::vector<std::string>& words,
                    const std::map<std::string, std::string>& variables,
                    std::optional<std::string> baseUrl = std::nullopt,
                    std::function<void(int pid)> whileRunning = {}) {
    ostrevane::testing::ProcessCommand call = processCommand(words, variables, std::move(baseUrl));
    call.whileRunning = std::move(whileRunning);
    return ostrevane::testing::runProcess(call);
  }

  // What run() runs, for a test that sets more of it (the child's output, its signals).
  ostrevane::testing::ProcessCommand processCommand(
      const std::vector<std::string>& words, const std::map<std::string, std::string>& variables,
      std::optional<std::string> baseUrl = std::nullopt) const {
    std::map<std::string, std::string> environment = baseVariables();
    for (const auto& [name, value] : variables) {
      if (value.empty()) {
        environment.erase(name);
      } else {
        environment[name] = value;
      }
    }
    std::vector<std::string> arguments{OSTREVANE_BINARY,
                                       "--base-url=" + baseUrl.value_or(server.baseUrl())};
    arguments.insert(arguments.end(), words.begin(), words.end());
    return {.arguments = arguments,
            .environment = environment,
            .workingDirectory = work(),
            .timeout = runTimeout};
  }

  // A run still going after this long is killed and the test fails; shorter where a run that
  // waits for ever is the fault to catch.
  std::chrono::milliseconds runTimeout = std::chrono::seconds(120);

  // Every upload the server received, in order, with its bundle opened.
  std::vector<Upload> uploads() {
    std::vector<Upload> all;
    for (const RecordedRequest& request : server.requests()) {
      Upload upload{request, {}, {}, {}};
      if (request.parts.size() == 1) {
        const std::filesystem::path zip = m_dirs.root().write(
            "uploads/" + std::to_string(all.size()) + ".zip", request.parts.front().content);
        upload.members = ostrevane::testing::readArchive(zip);
        if (!upload.members.empty() && upload.members[0].name == ".meta") {
          // The events member is the one ".meta" names; file members may come before it.
          const std::string events =
              util::CoreJson.asA<data::BundleMetadata>(upload.members[0].content).events.toString();
          for (const ArchiveEntry& member : upload.members) {
            if (member.name == events) {
              upload.eventsText = member.content;
            }
          }
          upload.events = data::readDataEvents(m_dirs.root().write(
              "uploads/" + std::to_string(all.size()) + ".ndjson", upload.eventsText));
        }
      }
      all.push_back(std::move(upload));
    }
    return all;
  }

  // The names of whatever the run left in the private TMPDIR.
  std::vector<std::string> temporaryLeftovers() const { return m_dirs.tmpEntries(); }
  // Empties the private TMPDIR, so that what one case left does not count against the next.
  void clearTemporaries() const { m_dirs.clearTmp(); }

  // The files under "./build" of the working directory.
  std::vector<std::filesystem::path> buildCopies() const {
    std::vector<std::filesystem::path> copies;
    if (std::filesystem::exists(work() / "build")) {
      for (const auto& entry : std::filesystem::directory_iterator(work() / "build")) {
        copies.push_back(entry.path());
      }
    }
    std::sort(copies.begin(), copies.end());
    return copies;
  }

  // A port on 127.0.0.1 where nothing listens (a server's, after it stopped).
  static std::string refusedBaseUrl() {
    auto closed = std::make_unique<LoopbackServer>();
    const std::string url = closed->baseUrl();
    closed.reset();
    return url;
  }

  LoopbackServer server;

 private:
  RunDirectories m_dirs;
};

// The bundle's shape: ".meta" first naming the events member, the events member's lines each
// ending with CR LF, and the environment's attribute groups on every event.
inline void expectBundle(const Upload& upload,
                         const std::vector<NameValue>& environmentAttributes) {
  ASSERT_GE(upload.members.size(), 2U);
  ASSERT_EQ(upload.members[0].name, ".meta");
  const std::string events =
      util::CoreJson.asA<data::BundleMetadata>(upload.members[0].content).events.toString();
  EXPECT_TRUE(std::any_of(upload.members.begin(), upload.members.end(),
                          [&](const ArchiveEntry& member) { return member.name == events; }))
      << upload.members[0].content;
  const std::string& text = upload.eventsText;
  std::size_t lines = 0;
  for (std::size_t at = 0; at < text.size(); ++lines) {
    const std::size_t end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "a line without CR LF: " << text.substr(at);
    EXPECT_EQ(text.substr(at, end - at).find('\n'), std::string::npos);
    at = end + 2;
  }
  EXPECT_EQ(lines, upload.events.size());
  for (const data::DataEvent& event : upload.events) {
    for (const auto& [key, value] : environmentAttributes) {
      const std::string* found = event.attributes().find(key);
      ASSERT_NE(found, nullptr) << key;
      EXPECT_EQ(*found, value) << key;
    }
  }
}

inline const std::vector<NameValue>& gitHubAttributes() {
  static const std::vector<NameValue> kAttributes{
      {"git.baseApiUrl", "https://api.github.com"},
      {"git.basePublicUrl", "https://github.com"},
      {"git.baseAvatarUrl", "https://avatars.githubusercontent.com/"},
      {"source.type", "GitHubAction"},
      {"source.url", "https://github.com/acme/widgets/actions/runs/4711"}};
  return kAttributes;
}

inline const std::vector<NameValue>& gitLabAttributes() {
  static const std::vector<NameValue> kAttributes{
      {"git.baseApiUrl", "https://gitlab.example/api/v4"},
      {"git.basePublicUrl", "https://gitlab.example"},
      {"source.type", "GitLabCI"},
      {"source.url", "https://gitlab.example/group/sub/app/-/jobs/99"}};
  return kAttributes;
}

}  // namespace ostrevane::cli::testing

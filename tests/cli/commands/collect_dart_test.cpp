// `collect` with a Dart reporter file in the working directory, run as a CI step: the
// test-case events and their "messages.txt" attachment in the bundle, and the one line for a
// report that cannot be read.

#include <chrono>
#include <fstream>

#include "cli/commands/collect_fixture.hpp"
#include "support/temp_dir.hpp"

namespace ostrevane::cli::testing {
namespace {

class CollectDartTest : public CommandRunFixture {
 protected:
  std::filesystem::path put(const std::string& relative, const std::string& content) const {
    const std::filesystem::path file = work() / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return file;
  }
};

// The worked example: one test in three nested groups that prints " hello ".
const std::string kReport =
    ostrevane::testing::readFile(ostrevane::testing::fixture("dart/worked-example.jsonl"));

TEST_F(CollectDartTest, AReportIsUploadedAsTestCasesAnchoredAtItsLastModification) {
  put("ostrevane.json",
      R"({"collect": {"dart": {"enabled": true, "include": ["**/*.dart.json"]}}})");
  const std::filesystem::path report = put("reports/unit.dart.json", kReport);
  // Written at 1'700'000'000'000 ms: the "done" message (time 200) is placed there.
  std::filesystem::last_write_time(
      report, std::chrono::file_clock::from_sys(std::chrono::sys_time<std::chrono::milliseconds>(
                  std::chrono::milliseconds(1'700'000'000'000))));
  // A blank line fails the whole file; it is reported and the run goes on.
  put("reports/broken.dart.json", kReport.substr(0, kReport.find('\n') + 1) + "\n" + kReport);
  server.enqueue({.status = 200, .body = R"({"build":"https://app.example/builds/42"})"});

  ProcessResult result = run({"collect", "--enabled", "dart"}, gitHubRun());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "Ostrevane CLI v.0.0.15 - GitHub Action\n"
            "Failure(reason=ostrevane.util.JsonEncodingException: End of input at path $)\n"
            "Collecting events to " +
                server.baseUrl() +
                " ... done\n"
                "Build: https://app.example/builds/42\n");

  std::vector<Upload> sent = uploads();
  ASSERT_EQ(sent.size(), 1U);
  const Upload& upload = sent[0];
  expectBundle(upload, gitHubAttributes());

  const data::DataEvent* testCase = nullptr;
  const data::DataEvent* timing = nullptr;
  const data::DataEvent* attachmentFile = nullptr;
  for (const data::DataEvent& event : upload.events) {
    if (event.type() == data::DataEventType::testResult()) {
      ASSERT_EQ(testCase, nullptr);
      testCase = &event;
    } else if (event.type() == data::DataEventType::file()) {
      attachmentFile = &event;
    } else if (const std::string* category = event.attributes().find("ostrevane.category");
               category != nullptr && *category == "collect-test-results") {
      timing = &event;
    }
  }
  ASSERT_NE(testCase, nullptr);
  ASSERT_NE(timing, nullptr);
  ASSERT_NE(attachmentFile, nullptr);
  EXPECT_EQ(upload.events.size(), 3U);

  EXPECT_EQ(testCase->status(), data::DataEventStatus::successful);
  EXPECT_EQ(testCase->timestamp(), 1'700'000'000'000 - 100);
  using Entries = std::vector<std::pair<std::string, std::string>>;
  Entries attributes;
  for (const auto& entry : testCase->attributes()) {
    attributes.emplace_back(entry.key, entry.value);
  }
  EXPECT_EQ(attributes,
            (Entries{{"event.duration", "50"},
                     {"test.category", "test-case"},
                     {"test.name", "adds two numbers"},
                     {"test.class", "Calc > add"},
                     {"test.suite", "calc_test.dart"},
                     {"test.message", " hello "},
                     {"collector.id", "dart"},
                     {"collector.source", "reports/unit.dart.json"},
                     {"event.relatedTo", "build: unit-tests"},
                     {"git.baseApiUrl", "https://api.github.com"},
                     {"git.basePublicUrl", "https://github.com"},
                     {"git.baseAvatarUrl", "https://avatars.githubusercontent.com/"},
                     {"source.type", "GitHubAction"},
                     {"source.url", "https://github.com/acme/widgets/actions/runs/4711"}}));
  // The "messages.txt" attachment travels as a file event of the test case and a member.
  EXPECT_EQ(*attachmentFile->attributes().find("file.name"), "messages.txt");
  EXPECT_EQ(*attachmentFile->attributes().find("file.path"), "attachments/messages.txt");
  EXPECT_NE(attachmentFile->attributes().find("event.relatedTo")->find(testCase->id().toString()),
            std::string::npos);
  std::size_t withMessages = 0;
  for (const ArchiveEntry& member : upload.members) {
    withMessages += member.content == "hello" ? 1U : 0U;
  }
  EXPECT_EQ(withMessages, 1U);
}

// A report whose key holds a line break and an escape sequence fails to decode: its failure
// line is one line, those characters shown as %XX, and the run goes on.
TEST_F(CollectDartTest, TheFailureLineOfAReportShowsItsControlCharactersEscaped) {
  put("ostrevane.json",
      R"({"collect": {"dart": {"enabled": true, "include": ["**/*.dart.json"]}}})");
  put("reports/odd.dart.json", R"({"a\nb\u001b[31mRED":})"
                               "\n");
  server.enqueue({.status = 200, .body = "{}"});
  ProcessResult result = run({"collect", "--enabled", "dart"}, gitHubRun());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "Ostrevane CLI v.0.0.15 - GitHub Action\n"
            "Failure(reason=ostrevane.util.JsonEncodingException: Malformed JSON "
            "(syntax error at byte 21) at path $.a%0Ab%1B[31mRED)\n"
            "Collecting events to " +
                server.baseUrl() + " ... done\n");
  EXPECT_EQ(server.requests().size(), 1U);
}

}  // namespace
}  // namespace ostrevane::cli::testing

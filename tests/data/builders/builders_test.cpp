/*
 * Checks the builder calls by comparing the DataEvent they yield with literal expected values. The
 * central test is a table: a case pairs one built event with the type and the exact attribute list
 * it must carry, and one loop runs the same assertions over all cases. Separate tests cover what
 * the table leaves out: the duration arithmetic of build stages, the list and person attributes of
 * commits, and the attachments of test results. The helper entries() flattens an event's
 * attributes into a vector, so a comparison fails on a wrong order as well as on a wrong key or
 * value.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/builders/alert.hpp"
#include "data/builders/build_stage.hpp"
#include "data/builders/commit.hpp"
#include "data/builders/file.hpp"
#include "data/builders/link.hpp"
#include "data/builders/metric.hpp"
#include "data/builders/note.hpp"
#include "data/builders/ostrevane_event.hpp"
#include "data/builders/test_result.hpp"

namespace ostrevane::data::builders {
namespace {

using attributes::AttributeEntry;
using Entries = std::vector<AttributeEntry>;

// The id is the same for all events here because no test asserts on it; it only has to be
// parseable.
DataEventId someId() { return DataEventId::parse("00000000-0000-4000-8000-000000000001"); }

// Copies the attributes in iteration order. Because vectors compare element by element, an extra,
// missing or reordered key fails the test, which single lookups with find() would not reveal.
Entries entries(const DataEvent& event) {
  return {event.attributes().begin(), event.attributes().end()};
}

TEST(BuildStageTest, DurationFromStartAndCompletion) {
  struct Case {
    std::int64_t startedAt;
    std::optional<std::int64_t> completedAt;
    const char* duration;
  };
  // The duration is completion minus start: 4500 - 1000 gives 3500, and 750 - 1000 gives -250, so
  // a completion before the start is kept negative rather than clamped to zero. Without a
  // completion it is "0", whatever the start. In the last two rows the true differences are 2^64 -
  // 1 and 2^63, which wrap to -1 and to the smallest 64-bit value.
  const Case cases[] = {
      {1000, 4500, "3500"},
      {1000, 750, "-250"},
      {1000, std::nullopt, "0"},
      // Wraps as two's complement instead of overflowing.
      {INT64_MIN, INT64_MAX, "-1"},
      {-1, INT64_MAX, "-9223372036854775808"},
  };
  for (const auto& c : cases) {
    DataEvent event = BuildStage(someId(), 5, DataEventStatus::running, "compile",
                                 attributes::BuildStageCategory::step, c.startedAt, c.completedAt);
    // find() yields a pointer that is null for an absent key. The fatal ASSERT ends the test here,
    // so that the next line never dereferences null.
    ASSERT_EQ(event.attributes().find("event.duration") != nullptr, true);
    EXPECT_EQ(*event.attributes().find("event.duration"), c.duration) << c.startedAt;
    // A missing completion leaves out buildStage.completedAt altogether, although event.duration
    // is still written as "0". Readers can thus tell an unfinished stage from one that took no
    // time.
    EXPECT_EQ(event.attributes().contains("buildStage.completedAt"), c.completedAt.has_value());
    // The status is the one passed in. The rows with a completion time stay running too, so it is
    // not derived from the timestamps.
    EXPECT_EQ(event.status(), DataEventStatus::running);
  }
}

TEST(BuildersTest, WriteTheirKeysInFixedOrder) {
  struct Case {
    const char* what;
    DataEvent event;
    const DataEventType& type;
    Entries attributes;
  };
  // Optional arguments that are left out produce no key at all, as the pairs "alert" and "alert
  // related" or "build stage" and "build stage bare" show. The order belongs to each builder: a
  // build stage writes event.relatedTo before event.duration, a test result the other way round.
  // Decimals keep their scale and exponent, so "81.50" does not lose its zero and "1e3" comes out
  // as "1E+3", not "1000".
  const Case cases[] = {
      {"alert",
       Alert(someId(), 1, attributes::AlertSeverity::warning, "careful"),
       DataEventType::alert(),
       {{"alert.severity", "warning"}, {"alert.text", "careful"}}},
      {"alert related",
       Alert(someId(), 1, attributes::AlertSeverity::tip, "t", "suite"),
       DataEventType::alert(),
       {{"event.relatedTo", "suite"}, {"alert.severity", "tip"}, {"alert.text", "t"}}},
      {"build stage",
       BuildStage(someId(), 1, DataEventStatus::failed, "deploy",
                  attributes::BuildStageCategory::command, 1000, 4500, "mod", "boom",
                  port::Uri::of("https://ci.example/run/1")),
       DataEventType::buildStage(),
       {{"event.relatedTo", "mod"},
        {"event.duration", "3500"},
        {"buildStage.startedAt", "1000"},
        {"buildStage.completedAt", "4500"},
        {"buildStage.name", "deploy"},
        {"buildStage.category", "command"},
        {"buildStage.message", "boom"},
        {"buildStage.url", "https://ci.example/run/1"}}},
      {"build stage bare",
       BuildStage(someId(), 1, DataEventStatus::running, "deploy",
                  attributes::BuildStageCategory::phase, 1000),
       DataEventType::buildStage(),
       {{"event.duration", "0"},
        {"buildStage.startedAt", "1000"},
        {"buildStage.name", "deploy"},
        {"buildStage.category", "phase"}}},
      {"ostrevane",
       OstrevaneEvent(someId(), 1, attributes::OstrevaneEventCategory::collectTestResults, 10, 20,
                      "3 reports"),
       DataEventType::ostrevane(),
       {{"ostrevane.category", "collect-test-results"},
        {"ostrevane.startedAt", "10"},
        {"ostrevane.completedAt", "20"},
        {"ostrevane.details", "3 reports"}}},
      {"file",
       File(someId(), 1, "log.txt", "/tmp/log.txt", "text/plain",
            attributes::FileCategory::attachment, "case"),
       DataEventType::file(),
       {{"event.relatedTo", "case"},
        {"file.name", "log.txt"},
        {"file.path", "/tmp/log.txt"},
        {"file.contentType", "text/plain"},
        {"file.category", "attachment"}}},
      {"link",
       Link(someId(), 1, "docs", port::Uri::of("https://docs.example"), "help"),
       DataEventType::link(),
       {{"link.label", "docs"}, {"link.url", "https://docs.example"}, {"link.group", "help"}}},
      {"metric",
       Metric(someId(), 1, "coverage", port::Decimal::parse("81.50"), "mod"),
       DataEventType::metric(),
       {{"event.relatedTo", "mod"}, {"metric.name", "coverage"}, {"metric.value", "81.50"}}},
      {"metric exponent",
       Metric(someId(), 1, "size", port::Decimal::parse("1e3")),
       DataEventType::metric(),
       {{"metric.name", "size"}, {"metric.value", "1E+3"}}},
      {"note",
       Note(someId(), 1, "Title", "Body"),
       DataEventType::note(),
       {{"note.title", "Title"}, {"note.content", "Body"}}},
      {"test result",
       TestResult(someId(), 1, DataEventStatus::skipped, attributes::TestResultCategory::testCase,
                  "adds", "MathTest", "unit", 0, "not run", "mod"),
       DataEventType::testResult(),
       {{"event.duration", "0"},
        {"event.relatedTo", "mod"},
        {"test.category", "test-case"},
        {"test.name", "adds"},
        {"test.class", "MathTest"},
        {"test.suite", "unit"},
        {"test.message", "not run"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.event.type(), c.type) << c.what;
    EXPECT_EQ(entries(c.event), c.attributes) << c.what;
    // All cases pass 1 as the second argument, which must arrive unchanged as the timestamp. The
    // build stage and ostrevane cases have start times of their own, so those must not replace it.
    EXPECT_EQ(c.event.timestamp(), 1) << c.what;
    // Build stages and test results are given a status by the caller, and the cases use failed,
    // running and skipped. The other builders take none and must settle on successful.
    if (c.type != DataEventType::buildStage() && c.type != DataEventType::testResult()) {
      EXPECT_EQ(c.event.status(), DataEventStatus::successful) << c.what;
    }
    // Test results are the one type here that accepts attachments, and TestResultTest checks them.
    if (c.type != DataEventType::testResult()) {
      EXPECT_FALSE(c.event.attachments().has_value()) << c.what;
    }
  }
}

TEST(CommitTest, ListsAndPeople) {
  // The three lists show the three key shapes: several values get indexed keys from [0] to [2], a
  // single value gets the bare key without an index, and an empty list writes nothing. The people
  // are passed as committer, author and pusher and are written in that order. Absent parts of a
  // person are skipped, so the first one, with just a name, adds a single attribute.
  DataEvent event = Commit(
      someId(), 1, port::CommitSHA::of("abc123"), port::CommitRef::of("refs/heads/main"), "Fix",
      {"a.txt", "b.txt", "c.txt"}, {"old.txt"}, {},
      core::CommitUser(std::nullopt, "Cee", std::nullopt),
      core::CommitUser("ay", "Ay", "ay@example.com"),
      core::CommitPusher("pu", "Pu", "pu@example.com", port::Uri::of("https://github.com/pu"),
                         port::Uri::of("https://avatars.example/pu")),
      port::Uri::of("https://github.com/o/r/commit/abc123"), std::nullopt);
  EXPECT_EQ(event.type(), DataEventType::commit());
  EXPECT_EQ(event.status(), DataEventStatus::successful);
  EXPECT_EQ(entries(event), (Entries{{"commit.sha", "abc123"},
                                     {"commit.ref", "refs/heads/main"},
                                     {"commit.message", "Fix"},
                                     {"commit.files.added[0]", "a.txt"},
                                     {"commit.files.added[1]", "b.txt"},
                                     {"commit.files.added[2]", "c.txt"},
                                     {"commit.files.removed", "old.txt"},
                                     {"commit.commiter.name", "Cee"},
                                     {"commit.author.name", "Ay"},
                                     {"commit.author.username", "ay"},
                                     {"commit.author.email", "ay@example.com"},
                                     {"commit.pusher.name", "Pu"},
                                     {"commit.pusher.username", "pu"},
                                     {"commit.pusher.email", "pu@example.com"},
                                     {"commit.pusher.url", "https://github.com/pu"},
                                     {"commit.pusher.avatarUrl", "https://avatars.example/pu"},
                                     {"commit.url", "https://github.com/o/r/commit/abc123"}}));
}

TEST(TestResultTest, PassesAttachmentsThrough) {
  // Takes the attachments by value and moves them on. Passing the named list below copies it for
  // each call, which leaves the original intact to compare with.
  auto build = [](DataEvent::Attachments attachments) {
    return TestResult(someId(), 1, DataEventStatus::failed,
                      attributes::TestResultCategory::testSuite, "n", "c", "s", 12, std::nullopt,
                      std::nullopt, std::move(attachments));
  };
  EXPECT_FALSE(build(std::nullopt).attachments().has_value());
  std::vector<DataEventAttachment> list{{"out.txt", "/tmp/out.txt", "text/plain"}};
  // Comparing with the plain list holds only if attachments are present and equal to it in content
  // and order.
  EXPECT_EQ(build(list).attachments(), list);
  EXPECT_EQ(build(list).status(), DataEventStatus::failed);
}

}  // namespace
}  // namespace ostrevane::data::builders

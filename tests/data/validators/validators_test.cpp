/*
 * Sends one valid event of each built-in type through the composite validator, then damages
 * attributes and compares the resulting failure text. The valid events come from the builders in a
 * fixed order, and the tables of required keys and malformed values are matched to them by index.
 * A failure has a message naming the attribute and a cause joining the exception trace with the
 * event's JSON, so changes in key order, wording or serialisation surface here. Validation reports
 * the first attribute that fails and reads no further.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/attributes/data_event_attribute_keys.hpp"
#include "data/builders/alert.hpp"
#include "data/builders/build_stage.hpp"
#include "data/builders/commit.hpp"
#include "data/builders/file.hpp"
#include "data/builders/link.hpp"
#include "data/builders/metric.hpp"
#include "data/builders/note.hpp"
#include "data/builders/ostrevane_event.hpp"
#include "data/builders/test_result.hpp"
#include "data/validators/composite_data_event_validator.hpp"
#include "util/json_codec.hpp"

namespace ostrevane::data::validators {
namespace {

using namespace builders;
using attributes::AttributeMap;

// Fixed, because the id appears in the JSON that WholeCauseText spells out literally.
DataEventId id() { return DataEventId::parse("0c0ffee0-0000-4000-8000-00000000000a"); }

// Ends inside an open quote: each use appends the key, the closing quote and the rest of the
// sentence.
const std::string kFailure = "ostrevane.data.attributes.AttributeReadFailure: attribute '";

// One valid event of every type, as the builders make them.
struct Valid {
  const char* type;
  DataEvent event;
};

// The order is part of the contract. Two tests pair their tables with this list by position, and
// others pick entries directly: 1 is the build stage, 3 the commit, 4 the file and 7 the note. A
// new type belongs at the end, with a row added to both tables.
std::vector<Valid> validEvents() {
  return {
      {"alert", Alert(id(), 1, attributes::AlertSeverity::note, "text")},
      {"build-stage", BuildStage(id(), 1, DataEventStatus::running, "stage",
                                 attributes::BuildStageCategory::build, 10)},
      {"ostrevane",
       OstrevaneEvent(id(), 1, attributes::OstrevaneEventCategory::collectFiles, 1, 2)},
      {"commit",
       Commit(id(), 1, port::CommitSHA::of("abc"), port::CommitRef::of("main"), "m", {"a", "b"}, {},
              {"c"}, core::CommitUser(std::nullopt, "C", std::nullopt),
              core::CommitUser("a", "A", "a@x"),
              core::CommitPusher(std::nullopt, "P", std::nullopt, std::nullopt, std::nullopt))},
      {"file", File(id(), 1, "f", "/f", "text/plain", attributes::FileCategory::event)},
      {"link", Link(id(), 1, "l", port::Uri::of("https://l.example"))},
      {"metric", Metric(id(), 1, "m", port::Decimal::parse("1.5"))},
      {"note", Note(id(), 1, "t", "c")},
      {"test-result", TestResult(id(), 1, DataEventStatus::successful,
                                 attributes::TestResultCategory::testClass, "n", "c", "s", 3)},
  };
}

// Replaces the whole map, unlike with(), which merges and so could not remove a key.
DataEvent withAttributes(const DataEvent& event, AttributeMap attributes) {
  return event.copy({.attributes = std::move(attributes)});
}

// Takes the map by value, so the event it was copied from keeps its key.
AttributeMap without(AttributeMap map, std::string_view key) {
  map.erase(key);
  return map;
}

// Overwrites the key if it is present and adds it otherwise; the "note.title[x]" case depends on
// the adding.
AttributeMap replaced(AttributeMap map, const std::string& key, const std::string& value) {
  map.put(key, value);
  return map;
}

ValidationResult validate(const DataEvent& event) {
  return CompositeDataEventValidator::instance().validate(event);
}

// Checks both texts of a failure exactly. The assertions in here return from this helper only, so
// the calling test carries on with its next case.
void expectFailure(const DataEvent& event, const std::string& key, const std::string& trace) {
  ValidationResult result = validate(event);
  ASSERT_TRUE(result.isFailure()) << key;
  const auto* failure = result.failure().as<core::EventValidationFailed>();
  // Has to come before the two lines that dereference the pointer.
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(failure->message, "Failed to validate event attribute '" + key + "'");
  // The trace already ends with a line break, so " in event " opens a new line. The JSON is made
  // from the damaged event itself, which keeps the expected text in step with each case.
  EXPECT_EQ(failure->cause, trace + " in event " + util::CoreJson.asFormatString(event)) << key;
}

TEST(ValidatorsTest, BuiltEventsPassUnchanged) {
  for (const auto& valid : validEvents()) {
    ValidationResult result = validate(valid.event);
    ASSERT_TRUE(result.isSuccess()) << valid.type << ": " << result.toString();
    EXPECT_EQ(result.value(), valid.event);
    // The equality above ignores attribute order, so the pairs are also compared in sequence.
    EXPECT_TRUE(std::equal(result.value().attributes().begin(), result.value().attributes().end(),
                           valid.event.attributes().begin(), valid.event.attributes().end()))
        << valid.type << ": no defaults added, order unchanged";
  }
}

TEST(ValidatorsTest, MissingRequiredAttributeOfEveryType) {
  // Entry i belongs to entry i of validEvents(): nine keys for nine events.
  const std::vector<std::string> firstRequired = {
      "alert.text", "buildStage.name", "ostrevane.category", "commit.sha", "file.name",
      "link.label", "metric.name",     "note.title",         "test.name"};
  auto valid = validEvents();
  for (std::size_t i = 0; i < valid.size(); ++i) {
    const std::string& key = firstRequired[i];
    // The trace has no "Caused by" part, since an absent key fails before there is any text to
    // parse.
    expectFailure(withAttributes(valid[i].event, without(valid[i].event.attributes(), key)), key,
                  kFailure + key + "' is required\n");
  }
}

TEST(ValidatorsTest, MalformedAttributeOfEveryType) {
  struct Case {
    const char* key;
    const char* text;
    std::string trace;
  };
  // Also in the order of validEvents(). The expected type in a message is the stored one, so
  // enums, hashes and links all say "must be string" and the cause gives the real reason. Enum
  // names are case-sensitive: "Event" fails where "event" passes.
  const Case cases[] = {
      {"alert.severity", "urgent",
       kFailure + "alert.severity' must be string\nCaused by: ostrevane.core.InvalidArgument: No "
                  "enum constant ostrevane.data.attributes.AlertSeverity.urgent\n"},
      {"buildStage.startedAt", "12:00",
       kFailure + "buildStage.startedAt' must be integer\nCaused by: ostrevane.core.NumberFormat: "
                  "For input string: \"12:00\"\n"},
      {"ostrevane.category", "collect_files",
       kFailure +
           "ostrevane.category' must be string\nCaused by: ostrevane.core.InvalidArgument: "
           "No enum constant ostrevane.data.attributes.OstrevaneEventCategory.collect_files\n"},
      {"commit.sha", "",
       kFailure + "commit.sha' must be string\nCaused by: ostrevane.core.InvalidArgument: "
                  "ostrevane.port.CommitSHA: ostrevane.core.InvalidArgument Validation failed for: "
                  "MinLength(\"\")\n"},
      {"file.category", "Event",
       kFailure + "file.category' must be string\nCaused by: ostrevane.core.InvalidArgument: No "
                  "enum constant ostrevane.data.attributes.FileCategory.Event\n"},
      {"link.url", "https://host:99999999999/",
       kFailure + "link.url' must be string\nCaused by: ostrevane.core.InvalidArgument: Invalid "
                  "authority: host:99999999999\n"},
      {"metric.value", "12:00", ""},
      {"note.title[x]", "t",
       kFailure + "note.title' must be string\nCaused by: ostrevane.core.NumberFormat: For input "
                  "string: \"x\"\n"},
      {"test.category", "test_case",
       kFailure + "test.category' must be string\nCaused by: ostrevane.core.InvalidArgument: No "
                  "enum constant ostrevane.data.attributes.TestResultCategory.test_case\n"},
  };
  auto valid = validEvents();
  for (std::size_t i = 0; i < valid.size(); ++i) {
    const Case& c = cases[i];
    DataEvent bad =
        withAttributes(valid[i].event, replaced(valid[i].event.attributes(), c.key, c.text));
    std::string key = c.key;
    // Failures name the key without its index: "note.title[x]" becomes "note.title". Without a
    // bracket, find() gives npos and substr() keeps the whole key.
    key = key.substr(0, key.find('['));
    // An empty trace marks the case whose full text is not compared.
    if (c.trace.empty()) {
      // The decimal parser's own wording is not part of the format; only its kind is pinned.
      ValidationResult result = validate(bad);
      ASSERT_TRUE(result.isFailure());
      const auto* failure = result.failure().as<core::EventValidationFailed>();
      EXPECT_EQ(failure->message, "Failed to validate event attribute '" + key + "'");
      // rfind() with position 0 can only match at the start, so this is a prefix test.
      EXPECT_EQ(
          failure->cause.rfind(
              kFailure + key + "' must be number\nCaused by: ostrevane.core.NumberFormat: ", 0),
          0U)
          << failure->cause;
      continue;
    }
    expectFailure(bad, key, c.trace);
  }
}

TEST(ValidatorsTest, WholeCauseText) {
  DataEvent event(DataEventType::note(), id(), 5);
  ValidationResult result = validate(event);
  ASSERT_TRUE(result.isFailure());
  // Everything is literal here, unlike in expectFailure(), so a change in the JSON writer cannot
  // slip into both sides. The line break comes from the end of the trace.
  EXPECT_EQ(
      result.failure().toString(),
      "EventValidationFailed(message=Failed to validate event attribute 'note.title', "
      "cause=ostrevane.data.attributes.AttributeReadFailure: attribute 'note.title' is "
      "required\n in event "
      R"({"type":"note","id":"0c0ffee0-0000-4000-8000-00000000000a","timestamp":5,"status":"successful","attributes":{}}))");
}

TEST(ValidatorsTest, KeysAreReadInTheirOwnOrder) {
  // Both alert keys missing: the text is read first and the severity never.
  expectFailure(DataEvent(DataEventType::alert(), id(), 1), "alert.text",
                kFailure + "alert.text' is required\n");
  // Committer and author missing: the author is read first.
  DataEvent commit = validEvents()[3].event;
  // Both names are gone, so the key that gets reported shows which one is read first.
  AttributeMap noPeople =
      without(without(commit.attributes(), "commit.commiter.name"), "commit.author.name");
  expectFailure(withAttributes(commit, noPeople), "commit.author.name",
                kFailure + "commit.author.name' is required\n");
  // A bad completion time stops before the later keys.
  DataEvent stage = validEvents()[1].event;
  // Both values are malformed, and only the completion time is reported, so the url is read after
  // it.
  expectFailure(
      withAttributes(stage, replaced(replaced(stage.attributes(), "buildStage.completedAt", "soon"),
                                     "buildStage.url", "http://h:99999999999")),
      "buildStage.completedAt",
      kFailure +
          "buildStage.completedAt' must be integer\nCaused by: "
          "ostrevane.core.NumberFormat: For input string: \"soon\"\n");
}

TEST(ValidatorsTest, UnreadKeysNeverFail) {
  // Copied out of the temporary vector; a reference would dangle once the statement ends.
  DataEvent stage = validEvents()[1].event;
  DataEvent commit = validEvents()[3].event;
  DataEvent file = validEvents()[4].event;
  // None of these changes may matter: a stage is not checked for its duration nor a commit for its
  // url, and keys of other groups are ignored on a file. The file category may be missing, though
  // a malformed one fails, as the table above shows.
  const DataEvent passing[] = {
      withAttributes(stage, replaced(stage.attributes(), "event.duration", "long")),
      withAttributes(commit, replaced(commit.attributes(), "commit.url", "http://h:99999999999")),
      withAttributes(file, without(file.attributes(), "file.category")),
      withAttributes(file,
                     replaced(replaced(file.attributes(), "collector.id", ""), "link.url[x]", "?")),
  };
  for (const auto& event : passing) {
    EXPECT_TRUE(validate(event).isSuccess()) << util::CoreJson.asFormatString(event);
  }
}

TEST(ValidatorsTest, UnknownTypeHasNoValidator) {
  ValidationResult result = validate(DataEvent(DataEventType::of("deployment"), id(), 1));
  ASSERT_TRUE(result.isFailure());
  // With no validator nothing is read, so the cause is a fixed text without trace or event JSON.
  EXPECT_EQ(result.failure(),
            core::OstrevaneFailure(core::EventValidationFailed{
                "Could not validate event of type deployment", "Missing validator"}));
}

TEST(ValidatorsTest, ChainingStepPassesFailuresThrough) {
  using Keys = attributes::DataEventAttributeKeys;
  DataEvent note = validEvents()[7].event;
  // A chain starts from an event; each later step takes the previous result and the next key.
  ValidationResult ok = DataEventValidator::validate(note, Keys::NOTE_TITLE);
  EXPECT_TRUE(DataEventValidator::validate(ok, Keys::NOTE_CONTENT).isSuccess());
  // A note carries no alert text, so this step is certain to fail.
  ValidationResult failed = DataEventValidator::validate(note, Keys::ALERT_TEXT);
  ASSERT_TRUE(failed.isFailure());
  // The title is present and would pass by itself, yet the earlier failure is returned unchanged,
  // so the first error in a chain is the one that is kept.
  EXPECT_EQ(DataEventValidator::validate(failed, Keys::NOTE_TITLE), failed);
}

}  // namespace
}  // namespace ostrevane::data::validators

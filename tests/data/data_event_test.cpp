/*
 * Treats an event as a plain value: copies, merges and filters are checked by comparing their
 * results with the event they started from. Nearly all cases begin with a fixed note whose
 * attributes alone vary. The merge cases pass attribute groups, single key values or whole maps to
 * with(), and then look at both the values and the positions of the keys. Reading goes the other
 * way, from the stored text back to a typed value or a failure.
 */
#include "data/data_event.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/attributes/collector_attributes.hpp"
#include "data/attributes/data_event_attribute_keys.hpp"
#include "data/attributes/source_attributes.hpp"

namespace ostrevane::data {
namespace {

using attributes::AttributeEntry;
using attributes::CollectorAttributes;
using attributes::DataEventAttributeKeys;
using attributes::DataEventCollectorId;
using attributes::DataEventSourceType;
using attributes::SourceAttributes;
using Entries = std::vector<AttributeEntry>;

DataEventId someId() { return DataEventId::parse("3f2b8c1e-5d4a-4b6f-9e7d-0a1b2c3d4e5f"); }

// Type, id, timestamp, status and attachments are constant here, so two events from this helper
// differ only when their attributes do.
DataEvent eventWith(AttributeMap attributes) {
  return DataEvent(DataEventType::note(), someId(), 1700000000000, DataEventStatus::successful,
                   std::nullopt, std::move(attributes));
}

// Event equality ignores attribute order, so tests about positions compare this list instead; it
// keeps the map's iteration order and fails on a key that moved.
Entries entries(const DataEvent& event) {
  return {event.attributes().begin(), event.attributes().end()};
}

TEST(DataEventTest, ShortFormDefaultsAndCopy) {
  DataEvent event(DataEventType::note(), someId(), 42);
  EXPECT_EQ(event.status(), DataEventStatus::successful);
  EXPECT_FALSE(event.attachments().has_value());
  EXPECT_TRUE(event.attributes().empty());

  // Fields left out of the braces keep the source's value, which is why the timestamp stays 42 and
  // copy({}) equals the original.
  DataEvent failed = event.copy({.status = DataEventStatus::failed});
  EXPECT_EQ(failed.status(), DataEventStatus::failed);
  EXPECT_EQ(failed.timestamp(), 42);
  EXPECT_NE(failed, event);
  EXPECT_EQ(event.copy({}), event);
  // Equal events must hash alike, or a hashed container would hold the same event twice.
  EXPECT_EQ(hashValue(event.copy({})), hashValue(event));

  // Absent attachments differ from an empty list.
  DataEvent empty = event.copy({.attachments = std::vector<DataEventAttachment>{}});
  EXPECT_TRUE(empty.attachments().has_value());
  EXPECT_NE(empty, event);
}

TEST(DataEventTest, EqualityIgnoresAttributeOrder) {
  EXPECT_EQ(eventWith({{"a", "1"}, {"b", "2"}}), eventWith({{"b", "2"}, {"a", "1"}}));
  EXPECT_NE(eventWith({{"a", "1"}}), eventWith({{"a", "2"}}));
}

TEST(DataEventTest, TypesAreNonEmptyTextValues) {
  EXPECT_EQ(DataEventType::buildStage().value(), "build-stage");
  EXPECT_EQ(DataEventType::of("custom").value(), "custom");
  try {
    (void)DataEventType::of("");
    // FAIL() records the failure and returns from the test without throwing, so the handler below
    // cannot swallow it.
    FAIL() << "no failure";
  } catch (const InvalidArgument& error) {
    EXPECT_STREQ(error.what(),
                 "ostrevane.data.DataEventType: ostrevane.core.InvalidArgument Validation failed "
                 "for: MinLength(\"\")");
  }
  // Upper-case hex digits are accepted on input and written back in lower case.
  EXPECT_EQ(DataEventId::show(DataEventId::parse("3F2B8C1E-5D4A-4B6F-9E7D-0A1B2C3D4E5F")),
            "3f2b8c1e-5d4a-4b6f-9e7d-0a1b2c3d4e5f");
}

TEST(WithTest, GroupValueTakesTheKeysPlace) {
  DataEvent event = eventWith({{"a", "1"}, {"collector.id", "old"}, {"b", "2"}});
  CollectorAttributes group(DataEventCollectorId::of("junit"), "report.xml");
  // "collector.id" already sits second, so "junit" replaces "old" there; "collector.source" is new
  // and goes after "b".
  EXPECT_EQ(
      entries(with(event, group)),
      (Entries{
          {"a", "1"}, {"collector.id", "junit"}, {"b", "2"}, {"collector.source", "report.xml"}}));
}

TEST(WithTest, LaterGroupWinsAtTheFirstPosition) {
  SourceAttributes first(DataEventSourceType::cli(), port::Uri::of("https://first"));
  SourceAttributes second(DataEventSourceType::gitHubAction());
  CollectorAttributes collector(DataEventCollectorId::of("files"));
  EXPECT_EQ(entries(with(eventWith({{"x", "0"}}), first, collector, second)),
            (Entries{{"x", "0"},
                     {"source.type", "GitHubAction"},
                     {"source.url", "https://first"},
                     {"collector.id", "files"}}));
  // With no groups at all the event comes back equal.
  EXPECT_EQ(with(eventWith({{"x", "0"}}), std::vector<const attributes::DataEventAttributes*>{}),
            eventWith({{"x", "0"}}));
}

TEST(WithTest, InjectionsKeepExistingPositions) {
  DataEvent event = eventWith({{"event.relatedTo", "old"}, {"note.title", "t"}});
  DataEvent updated = with(event, DataEventAttributeKeys::RELATED_TO.of("mod: job: old"),
                           DataEventAttributeKeys::LINK_GROUP.of("g"));
  // "event.relatedTo" keeps slot 0 with its new value, while "link.group" was absent and is
  // appended.
  EXPECT_EQ(
      entries(updated),
      (Entries{{"event.relatedTo", "mod: job: old"}, {"note.title", "t"}, {"link.group", "g"}}));
  // An absent optional value removes the key in the injection's map, but merging that map
  // back onto the event leaves the old entry in place.
  DataEvent same = with(event, DataEventAttributeKeys::RELATED_TO.of(std::nullopt));
  EXPECT_EQ(entries(same), entries(event));
}

TEST(WithTest, MapMergesInPlaceAndAppends) {
  DataEvent event = eventWith({{"a", "1"}, {"b", "2"}});
  // "a" comes second in the merged map but still lands in slot 0, because the event's own order
  // wins; only "c" is appended.
  EXPECT_EQ(entries(with(event, AttributeMap{{"c", "3"}, {"a", "9"}})),
            (Entries{{"a", "9"}, {"b", "2"}, {"c", "3"}}));
  // The merge worked on a copy, so the source event still holds "a" as "1".
  EXPECT_EQ(entries(event), (Entries{{"a", "1"}, {"b", "2"}}));
}

TEST(AttributeTest, ReadsThroughTheEventOrTheMap) {
  DataEvent event = eventWith({{"event.duration", "abc"}, {"note.title", "t"}});
  EXPECT_EQ(attribute(event, DataEventAttributeKeys::NOTE_TITLE), "t");
  // A missing optional key reads as nullopt, while the missing required NOTE_CONTENT below throws.
  EXPECT_EQ(attribute(event.attributes(), DataEventAttributeKeys::RELATED_TO), std::nullopt);
  try {
    (void)attribute(event, DataEventAttributeKeys::DURATION);
    FAIL() << "no failure";
  } catch (const attributes::AttributeReadFailure& failure) {
    EXPECT_STREQ(failure.what(), "attribute 'event.duration' must be integer");
    // The parse error travels as an exception pointer, so rethrowing it gives back its original
    // type.
    EXPECT_THROW(std::rethrow_exception(failure.cause()), NumberFormat);
  }
  EXPECT_THROW((void)attribute(event, DataEventAttributeKeys::NOTE_CONTENT),
               attributes::AttributeReadFailure);
}

TEST(FilterEventsTest, KeepsOrderAndDuplicates) {
  DataEvent note = eventWith({{"n", "1"}});
  // Only the type differs from the note, so the filter can tell the two apart by nothing else.
  DataEvent file = note.copy({.type = DataEventType::file()});
  DataEvent note2 = eventWith({{"n", "2"}});
  // The note is passed twice and must come out twice: filtering does not remove duplicates.
  EXPECT_EQ(filterEvents({note, file, note2, note}, DataEventType::note()),
            (std::vector<DataEvent>{note, note2, note}));
  EXPECT_TRUE(filterEvents({}, DataEventType::note()).empty());
}

}  // namespace
}  // namespace ostrevane::data

/*
 * Ties each wire key to a value type, a conversion and a form, where the form decides what an
 * absent entry means to a reader. A required key raises the missing failure, an optional one gives
 * nothing, a defaulted one gives its fallback and a list key gives an empty list. Reads and writes
 * through these constants all end in the storage rule of DataEventAttributeKey, so callers need
 * not build indexed key names themselves.
 */
#pragma once

#include <cstdint>
#include <string>

#include "data/attributes/attribute_conversions.hpp"
#include "data/attributes/attribute_enums.hpp"
#include "data/attributes/data_event_attribute_lens.hpp"
#include "port/commit_ref.hpp"
#include "port/commit_sha.hpp"
#include "port/decimal.hpp"
#include "port/uri.hpp"

namespace ostrevane::data::attributes {

// The typed keys through which all code reads and writes event attributes, in table order.
// The wire keys are part of the event format; "commiter" is spelt with one "t" on the wire.
// Every key is a constant, initialised at compile time, so it may be used from any static.
// clang-format off
struct DataEventAttributeKeys {
  using Text = std::string;
  using Int = std::int64_t;

  static constexpr OptionalLens<Text> RELATED_TO{"event.relatedTo", kTextConversion};
  // An event without this entry reads as 0. Writing 0 still stores an entry, because only optional
  // and list keys can write nothing.
  static constexpr DefaultedLens<Int> DURATION{"event.duration", kIntegerConversion, 0};
  // A stored text that the conversion rejects raises the invalid failure; the missing one is kept
  // for absent entries.
  static constexpr RequiredLens<AlertSeverity> ALERT_SEVERITY{"alert.severity", kEnumConversion<AlertSeverity>};
  static constexpr RequiredLens<Text> ALERT_TEXT{"alert.text", kTextConversion};
  static constexpr RequiredLens<Text> NOTE_TITLE{"note.title", kTextConversion};
  static constexpr RequiredLens<Text> NOTE_CONTENT{"note.content", kTextConversion};
  static constexpr RequiredLens<Text> METRIC_NAME{"metric.name", kTextConversion};
  static constexpr RequiredLens<port::Decimal> METRIC_VALUE{"metric.value", kDecimalConversion};
  static constexpr RequiredLens<Text> FILE_NAME{"file.name", kTextConversion};
  static constexpr RequiredLens<Text> FILE_PATH{"file.path", kTextConversion};
  static constexpr RequiredLens<Text> FILE_CONTENT_TYPE{"file.contentType", kTextConversion};
  // An absent entry reads as FileCategory::event, so a reader cannot tell an omitted category from
  // a stored event one.
  static constexpr DefaultedLens<FileCategory> FILE_CATEGORY{"file.category", kEnumConversion<FileCategory>, FileCategory::event};
  static constexpr RequiredLens<Text> LINK_LABEL{"link.label", kTextConversion};
  static constexpr RequiredLens<port::Uri> LINK_URL{"link.url", kUriConversion};
  static constexpr OptionalLens<Text> LINK_GROUP{"link.group", kTextConversion};
  static constexpr RequiredLens<port::CommitSHA> COMMIT_SHA{"commit.sha", kValueConversion<port::CommitSHA>};
  // Reading or writing this key leaves commit.refUrl alone, since only the exact name, or the name
  // followed by '[', belongs to a key.
  static constexpr RequiredLens<port::CommitRef> COMMIT_REF{"commit.ref", kValueConversion<port::CommitRef>};
  static constexpr RequiredLens<Text> COMMIT_MESSAGE{"commit.message", kTextConversion};
  // One added file is stored under commit.files.added, two under commit.files.added[0] and
  // commit.files.added[1]. An empty list is stored as no entry, so "no files" and "not recorded"
  // read the same.
  static constexpr ListLens<Text> COMMIT_ADDED_FILES{"commit.files.added", kTextConversion};
  static constexpr ListLens<Text> COMMIT_REMOVED_FILES{"commit.files.removed", kTextConversion};
  static constexpr ListLens<Text> COMMIT_MODIFIED_FILES{"commit.files.modified", kTextConversion};
  // Writing std::nullopt through an optional key removes an entry that the map already had.
  static constexpr OptionalLens<port::Uri> COMMIT_URL{"commit.url", kUriConversion};
  static constexpr OptionalLens<port::Uri> COMMIT_REF_URL{"commit.refUrl", kUriConversion};
  static constexpr RequiredLens<Text> COMMIT_AUTHOR_NAME{"commit.author.name", kTextConversion};
  static constexpr OptionalLens<Text> COMMIT_AUTHOR_USERNAME{"commit.author.username", kTextConversion};
  static constexpr OptionalLens<Text> COMMIT_AUTHOR_EMAIL{"commit.author.email", kTextConversion};
  static constexpr RequiredLens<Text> COMMIT_COMMITER_NAME{"commit.commiter.name", kTextConversion};
  static constexpr OptionalLens<Text> COMMIT_COMMITER_USERNAME{"commit.commiter.username", kTextConversion};
  static constexpr OptionalLens<Text> COMMIT_COMMITER_EMAIL{"commit.commiter.email", kTextConversion};
  // The name is the one required pusher field: without pusher data its read throws, while the
  // other pusher keys give std::nullopt.
  static constexpr RequiredLens<Text> COMMIT_PUSHER_NAME{"commit.pusher.name", kTextConversion};
  static constexpr OptionalLens<port::Uri> COMMIT_PUSHER_AVATAR_URL{"commit.pusher.avatarUrl", kUriConversion};
  static constexpr OptionalLens<port::Uri> COMMIT_PUSHER_URL{"commit.pusher.url", kUriConversion};
  static constexpr OptionalLens<Text> COMMIT_PUSHER_USERNAME{"commit.pusher.username", kTextConversion};
  static constexpr OptionalLens<Text> COMMIT_PUSHER_EMAIL{"commit.pusher.email", kTextConversion};
  static constexpr RequiredLens<Text> TEST_NAME{"test.name", kTextConversion};
  static constexpr RequiredLens<Text> TEST_CLASS{"test.class", kTextConversion};
  static constexpr RequiredLens<Text> TEST_SUITE{"test.suite", kTextConversion};
  static constexpr OptionalLens<Text> TEST_MESSAGE{"test.message", kTextConversion};
  static constexpr RequiredLens<TestResultCategory> TEST_CATEGORY{"test.category", kEnumConversion<TestResultCategory>};
  static constexpr RequiredLens<Text> BUILD_STAGE_NAME{"buildStage.name", kTextConversion};
  static constexpr RequiredLens<Int> BUILD_STAGE_STARTED_AT{"buildStage.startedAt", kIntegerConversion};
  // Optional, unlike the start: a stage without this entry reads as std::nullopt, not as 0.
  static constexpr OptionalLens<Int> BUILD_STAGE_COMPLETED_AT{"buildStage.completedAt", kIntegerConversion};
  static constexpr OptionalLens<port::Uri> BUILD_STAGE_URL{"buildStage.url", kUriConversion};
  // The fallback to phase is applied when reading and is not put into the map.
  static constexpr DefaultedLens<BuildStageCategory> BUILD_STAGE_CATEGORY{"buildStage.category", kEnumConversion<BuildStageCategory>, BuildStageCategory::phase};
  static constexpr OptionalLens<Text> BUILD_STAGE_MESSAGE{"buildStage.message", kTextConversion};
  static constexpr RequiredLens<OstrevaneEventCategory> OSTREVANE_EVENT_CATEGORY{"ostrevane.category", kEnumConversion<OstrevaneEventCategory>};
  static constexpr RequiredLens<Int> OSTREVANE_EVENT_STARTED_AT{"ostrevane.startedAt", kIntegerConversion};
  // Required, unlike buildStage.completedAt, so reading it from an event that lacks it throws.
  static constexpr RequiredLens<Int> OSTREVANE_EVENT_COMPLETED_AT{"ostrevane.completedAt", kIntegerConversion};
  static constexpr OptionalLens<Text> OSTREVANE_EVENT_DETAILS{"ostrevane.details", kTextConversion};
};
// clang-format on

}  // namespace ostrevane::data::attributes

#pragma once

#include <cstdint>
#include <string>

#include "port/base64_blob.hpp"
#include "port/build_id.hpp"
#include "port/build_stage_id.hpp"
#include "port/collection_id.hpp"
#include "port/commit_ref.hpp"
#include "port/commit_sha.hpp"
#include "port/customer_id.hpp"
#include "port/dashboard_id.hpp"
#include "port/dashboard_name.hpp"
#include "port/data_event_size.hpp"
#include "port/file_storage_path.hpp"
#include "port/integration_id.hpp"
#include "port/job_id.hpp"
#include "port/module_id.hpp"
#include "port/org_id.hpp"
#include "port/ostrevane_event_id.hpp"
#include "port/project_id.hpp"
#include "port/submitter.hpp"
#include "port/team_id.hpp"
#include "port/test_id.hpp"
#include "util/json_adapter.hpp"

// The mappings of the validated value types. A value type of a higher layer registers its
// mapping next to the type, the same way:
//
//   template <>
//   struct ostrevane::util::JsonAdapter<data::DataEventId>
//       : ostrevane::util::JsonValueTextMapping<data::DataEventId> {};
//
// ApiKey has none: the secret never goes into JSON.
namespace ostrevane::util {

// Reads a JSON string (or a JSON number's literal text) and makes the value with the type's
// `parse`; writes the text of `show` as a JSON string. A failure of `parse` (the
// invalid-argument error naming the type) reaches the caller unchanged.
template <class V>
struct JsonValueTextMapping {
  static V read(JsonReader& reader) { return V::parse(reader.nextString()); }
  static void write(JsonWriter& writer, const V& value) { writer.value(V::show(value)); }
};

// Reads a JSON number (or a string holding one) as a signed 64-bit integer and makes the
// value with the type's `of`; writes the wrapped integer as a JSON number.
template <class V>
struct JsonValueNumberMapping {
  static V read(JsonReader& reader) { return V::of(reader.nextLong()); }
  static void write(JsonWriter& writer, const V& value) {
    writer.value(static_cast<std::int64_t>(value.value()));
  }
};

// In the order of the value-type table; BundleLocation, DataEventCollectorId, DataEventId,
// DataEventType, DataEventSeriesId and DataEventSourceType belong to the data layer and are
// registered there.
template <>
struct JsonAdapter<port::Base64Blob> : JsonValueTextMapping<port::Base64Blob> {};
template <>
struct JsonAdapter<port::BuildId> : JsonValueTextMapping<port::BuildId> {};
template <>
struct JsonAdapter<port::OstrevaneEventId> : JsonValueTextMapping<port::OstrevaneEventId> {};
template <>
struct JsonAdapter<port::BuildStageId> : JsonValueTextMapping<port::BuildStageId> {};
template <>
struct JsonAdapter<port::CommitRef> : JsonValueTextMapping<port::CommitRef> {};
template <>
struct JsonAdapter<port::CommitSHA> : JsonValueTextMapping<port::CommitSHA> {};
template <>
struct JsonAdapter<port::CollectionId> : JsonValueTextMapping<port::CollectionId> {};
template <>
struct JsonAdapter<port::CustomerId> : JsonValueTextMapping<port::CustomerId> {};
template <>
struct JsonAdapter<port::DashboardId> : JsonValueTextMapping<port::DashboardId> {};
template <>
struct JsonAdapter<port::DashboardName> : JsonValueTextMapping<port::DashboardName> {};
template <>
struct JsonAdapter<port::DataEventSize> : JsonValueNumberMapping<port::DataEventSize> {};
template <>
struct JsonAdapter<port::FileStoragePath> : JsonValueTextMapping<port::FileStoragePath> {};
template <>
struct JsonAdapter<port::IntegrationId> : JsonValueTextMapping<port::IntegrationId> {};
template <>
struct JsonAdapter<port::JobId> : JsonValueTextMapping<port::JobId> {};
template <>
struct JsonAdapter<port::ModuleId> : JsonValueTextMapping<port::ModuleId> {};
template <>
struct JsonAdapter<port::OrgId> : JsonValueTextMapping<port::OrgId> {};
template <>
struct JsonAdapter<port::ProjectId> : JsonValueTextMapping<port::ProjectId> {};
template <>
struct JsonAdapter<port::Submitter> : JsonValueTextMapping<port::Submitter> {};
template <>
struct JsonAdapter<port::TeamId> : JsonValueTextMapping<port::TeamId> {};
template <>
struct JsonAdapter<port::TestId> : JsonValueTextMapping<port::TestId> {};

}  // namespace ostrevane::util

#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "adapter/regular_file.hpp"
#include "data/attributes/attribute_map.hpp"
#include "data/attributes/data_event_attribute_lens.hpp"
#include "data/attributes/data_event_attributes.hpp"
#include "data/data_event_attachment.hpp"
#include "data/data_event_id.hpp"
#include "data/data_event_status.hpp"
#include "data/data_event_type.hpp"
#include "util/json_record.hpp"

namespace ostrevane::data {

using attributes::AttributeInjection;
using attributes::AttributeMap;

// The one record that flows through the program: what every producer builds and the service
// receives. Immutable; equality is field by field (attribute order does not matter for it,
// but is kept: it is the member order of "attributes" in the event's JSON).
class DataEvent {
 public:
  using Attachments = std::optional<std::vector<DataEventAttachment>>;

  DataEvent(DataEventType type, DataEventId id, std::int64_t timestamp, DataEventStatus status,
            Attachments attachments, AttributeMap attributes);
  // Status successful, no attachments (absent, not empty), no attributes.
  DataEvent(DataEventType type, DataEventId id, std::int64_t timestamp);

  const DataEventType& type() const noexcept { return m_type; }
  const DataEventId& id() const noexcept { return m_id; }
  // Milliseconds since the Unix epoch (UTC).
  std::int64_t timestamp() const noexcept { return m_timestamp; }
  DataEventStatus status() const noexcept { return m_status; }
  // Absent is distinct from empty: an absent list is left out of the JSON.
  const Attachments& attachments() const noexcept { return m_attachments; }
  const AttributeMap& attributes() const noexcept { return m_attributes; }

  // The fields that `copy` replaces; the others are kept.
  struct Changes {
    std::optional<DataEventType> type = std::nullopt;
    std::optional<DataEventId> id = std::nullopt;
    std::optional<std::int64_t> timestamp = std::nullopt;
    std::optional<DataEventStatus> status = std::nullopt;
    std::optional<Attachments> attachments = std::nullopt;
    std::optional<AttributeMap> attributes = std::nullopt;
  };
  // A new record equal to this one but for the fields given, e.g. copy({.status = ...}).
  DataEvent copy(Changes changes) const&;
  // The same for a record that is going away: the fields kept are moved, not copied.
  DataEvent copy(Changes changes) &&;

  friend bool operator==(const DataEvent&, const DataEvent&) = default;
  // Takes the attributes of the event it is given.
  friend DataEvent with(DataEvent&& event, const AttributeMap& map);

  // JSON, members in this order: "type", "id", "timestamp" (required; a null counts as
  // missing), "status" (absent or null: successful), "attachments" (absent or null: absent;
  // left out when absent), "attributes" (absent or null: empty; entries in insertion order).
  static auto jsonMembers() {
    return std::tuple{util::member("type", &DataEvent::type),
                      util::member("id", &DataEvent::id),
                      util::member("timestamp", &DataEvent::timestamp),
                      util::member("status", &DataEvent::status, DataEventStatus::successful),
                      util::member("attachments", &DataEvent::attachments),
                      util::member("attributes", &DataEvent::attributes, AttributeMap{})};
  }

 private:
  DataEventType m_type;
  DataEventId m_id;
  std::int64_t m_timestamp;
  DataEventStatus m_status;
  Attachments m_attachments;
  AttributeMap m_attributes;
};

// Combines the six fields; an absent attachment list contributes 0.
std::size_t hashValue(const DataEvent& event);

// Appends the event's compact JSON, the text that OstrevaneCliJson writes for it
// (asCompactJsonString of asJsonObject), written straight from the record without the tree:
// an upload writes this for each of its events.
void appendCompactJson(std::string& out, const DataEvent& event);

// The key's value read from the attribute map or the event's attributes; raises
// attributes::AttributeReadFailure (missing or invalid).
template <class V, attributes::AttributeForm F>
auto attribute(const AttributeMap& map, const attributes::DataEventAttributeLens<V, F>& key) {
  return key.read(map);
}
template <class V, attributes::AttributeForm F>
auto attribute(const DataEvent& event, const attributes::DataEventAttributeLens<V, F>& key) {
  return key.read(event.attributes());
}

// The event with `map` merged into its attributes: shared keys keep their position and take
// the map's value, the others follow in the map's order.
DataEvent with(const DataEvent& event, const AttributeMap& map);

// The event with the groups' entries merged in. The groups are folded left to right first,
// so a later group wins a shared key, at the position where that key first appeared.
DataEvent with(const DataEvent& event,
               std::initializer_list<const attributes::DataEventAttributes*> groups);
DataEvent with(const DataEvent& event,
               const std::vector<const attributes::DataEventAttributes*>& groups);
template <std::derived_from<attributes::DataEventAttributes>... Groups>
DataEvent with(const DataEvent& event, const Groups&... groups) {
  return with(event, {static_cast<const attributes::DataEventAttributes*>(&groups)...});
}
// The same for an event that is going away: its fields are moved into the result, and the
// entries merged into its own attributes where they stand.
DataEvent with(DataEvent&& event, const AttributeMap& map);
DataEvent with(DataEvent&& event,
               const std::vector<const attributes::DataEventAttributes*>& groups);
template <std::derived_from<attributes::DataEventAttributes>... Groups>
DataEvent with(DataEvent&& event, const Groups&... groups) {
  return with(std::move(event),
              std::vector<const attributes::DataEventAttributes*>{
                  static_cast<const attributes::DataEventAttributes*>(&groups)...});
}

// The event with the injections applied, in order, to its attributes and the result merged
// back: a key the event had keeps its first position with the new value; new keys follow in
// the injections' order; a key that an injection removed keeps its old value.
DataEvent with(const DataEvent& event, const std::vector<AttributeInjection>& injections);
template <std::same_as<AttributeInjection>... Injections>
DataEvent with(const DataEvent& event, const Injections&... injections) {
  return with(event, std::vector<AttributeInjection>{injections...});
}

// The events of `type`, in input order.
std::vector<DataEvent> filterEvents(const std::vector<DataEvent>& events,
                                    const DataEventType& type);

// The events of a JSON Lines file, one DataEvent per line, in line order, read with CoreJson.
// The bytes are read as UTF-8 (malformed sequences become U+FFFD); a line ends at LF, CR or
// CR LF; text after the last line end is a last line when not empty. Every line, blank ones
// included, must be exactly one JSON value: the first line that fails ends the read with its
// error (a syntax error, "JSON document was not fully consumed.", a missing member, a bad
// status, type or id; a "null" line raises util::JsonNullValueException). A file that cannot
// be opened or read raises std::runtime_error naming it and why; so does what is no regular file
// (a FIFO is not waited on). No more is read than the file held when it was opened; of a file
// that reported a size of 0 then, no more than `sizelessLimit` bytes, and one that goes on past
// them raises std::runtime_error naming it and the bound ("Cannot read event file <file>: more
// than 67108864 bytes (limit for a file that reports no size)"), unless a line before failed.
// When `failedLine` is given, it is set to the number (from 1) of the line that failed to
// decode, or to 0 for any other outcome.
std::vector<DataEvent> readDataEvents(const std::filesystem::path& file,
                                      std::size_t* failedLine = nullptr,
                                      std::uint64_t sizelessLimit = adapter::kSizelessFileLimit);

}  // namespace ostrevane::data

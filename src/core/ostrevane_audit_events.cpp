/*
 * Turns audit events into text, JSON and hashes, keeping the event itself as the JSON value it was
 * given. JSON goes one way only: writing passes that value on, reading throws. The envelope's text
 * and hash both use the event's compact text, so a change to that form alters both.
 */
#include "core/ostrevane_audit_events.hpp"

#include "core/record_hash.hpp"
#include "core/record_text.hpp"
#include "util/json_exception.hpp"
#include "util/json_text.hpp"

namespace ostrevane::core {

std::string AuditedEvent::toString() const { return util::toCompactJson(m_json); }

std::string AuditEventEnvelope::toString() const {
  return RecordText("AuditEventEnvelope")
      .field("name", m_name)
      .field("category", m_category)
      .field("timestamp", m_timestamp.toString())
      .field("event", m_event.toString())
      .str();
}

}  // namespace ostrevane::core

namespace ostrevane::util {

// Throws on every call without consuming the value; the reader only supplies the path that tells
// where the event stood.
core::AuditedEvent JsonAdapter<core::AuditedEvent>::read(JsonReader& reader) {
  throw JsonDataException("An audited event cannot be read from JSON at path " + reader.path());
}

void JsonAdapter<core::AuditedEvent>::write(JsonWriter& writer, const core::AuditedEvent& event) {
  writer.jsonValue(event.json());
}

}  // namespace ostrevane::util

std::size_t std::hash<ostrevane::core::AuditEventEnvelope>::operator()(
    const ostrevane::core::AuditEventEnvelope& envelope) const noexcept {
  std::size_t seed = 0;
  ostrevane::core::hashCombine(seed, std::hash<std::string>{}(envelope.name()));
  ostrevane::core::hashCombine(seed, std::hash<std::string>{}(envelope.category()));
  // Seconds and nanoseconds are folded in separately, so that two instants within the same second
  // can still hash differently.
  ostrevane::core::hashCombine(seed, std::hash<std::int64_t>{}(envelope.timestamp().epochSecond()));
  ostrevane::core::hashCombine(seed, std::hash<std::int32_t>{}(envelope.timestamp().nano()));
  // The event's JSON form has no hash of its own; its compact text stands for it.
  ostrevane::core::hashCombine(seed, std::hash<std::string>{}(envelope.event().toString()));
  return seed;
}

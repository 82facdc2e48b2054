#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <tuple>

#include "util/instant.hpp"
#include "util/json_record.hpp"
#include "util/json_value.hpp"

// The envelope of audit events, which the service's contract carries.
namespace ostrevane::core {

// An audited event, opaque to this program: held as the JSON form it has at run time.
// It can be written but never read back from JSON.
class AuditedEvent {
 public:
  explicit AuditedEvent(util::JsonValue json) : m_json(std::move(json)) {}

  const util::JsonValue& json() const noexcept { return m_json; }

  // The compact JSON text of the event.
  std::string toString() const;

  bool operator==(const AuditedEvent&) const = default;

 private:
  util::JsonValue m_json;
};

// An audit event with its name, category and time.
class AuditEventEnvelope {
 public:
  AuditEventEnvelope(std::string name, std::string category, util::Instant timestamp,
                     AuditedEvent event)
      : m_name(std::move(name)),
        m_category(std::move(category)),
        m_timestamp(timestamp),
        m_event(std::move(event)) {}

  const std::string& name() const noexcept { return m_name; }
  const std::string& category() const noexcept { return m_category; }
  const util::Instant& timestamp() const noexcept { return m_timestamp; }
  const AuditedEvent& event() const noexcept { return m_event; }

  // "AuditEventEnvelope(name=..., category=..., timestamp=<ISO instant>, event=<JSON>)".
  std::string toString() const;

  // The JSON members, in declaration order. Reading one never succeeds: a missing or null
  // "event" is named in the missing-members message, any other "event" is rejected.
  static constexpr auto jsonMembers() {
    return std::tuple{util::member("name", &AuditEventEnvelope::name),
                      util::member("category", &AuditEventEnvelope::category),
                      util::member("timestamp", &AuditEventEnvelope::timestamp),
                      util::member("event", &AuditEventEnvelope::event)};
  }

  bool operator==(const AuditEventEnvelope&) const = default;

 private:
  std::string m_name;
  std::string m_category;
  util::Instant m_timestamp;
  AuditedEvent m_event;
};

}  // namespace ostrevane::core

namespace ostrevane::util {

// Writes the event's JSON form by the generic value adapter; reading fails, since no event
// can be made from JSON.
template <>
struct JsonAdapter<core::AuditedEvent> {
  static core::AuditedEvent read(JsonReader& reader);
  static void write(JsonWriter& writer, const core::AuditedEvent& event);
};

}  // namespace ostrevane::util

template <>
struct std::hash<ostrevane::core::AuditEventEnvelope> {
  std::size_t operator()(const ostrevane::core::AuditEventEnvelope& envelope) const noexcept;
};

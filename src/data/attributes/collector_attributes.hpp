/*
 * Holds a collector's id and optional source as typed values, together with the two keys that
 * define their wire names and conversions. toAttributeMap passes the fields through those keys, so
 * the same constants can read the entries back from an event's map.
 */
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "data/attributes/attribute_conversions.hpp"
#include "data/attributes/data_event_attributes.hpp"
#include "data/attributes/data_event_collector_id.hpp"

namespace ostrevane::data::attributes {

// Which collector produced an event.
class CollectorAttributes final : public DataEventAttributes {
 public:
  static constexpr RequiredLens<DataEventCollectorId> ID{"collector.id",
                                                         kValueConversion<DataEventCollectorId>};
  static constexpr OptionalLens<std::string> SOURCE{"collector.source", kTextConversion};

  // Explicit, so a bare collector id does not silently become a whole group.
  explicit CollectorAttributes(DataEventCollectorId id,
                               std::optional<std::string> source = std::nullopt)
      : m_id(std::move(id)), m_source(std::move(source)) {}

  const DataEventCollectorId& id() const noexcept { return m_id; }
  const std::optional<std::string>& source() const noexcept { return m_source; }

  // "collector.id", then "collector.source" when present.
  AttributeMap toAttributeMap() const override;

  // A field added to the group must be added here, in hashValue and in toAttributeMap, or the
  // three will disagree.
  friend bool operator==(const CollectorAttributes& a, const CollectorAttributes& b) {
    return a.m_id == b.m_id && a.m_source == b.m_source;
  }

 private:
  DataEventCollectorId m_id;
  std::optional<std::string> m_source;
};

std::size_t hashValue(const CollectorAttributes& group);

}  // namespace ostrevane::data::attributes

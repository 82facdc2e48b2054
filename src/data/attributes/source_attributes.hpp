/*
 * Holds the type of an event source and its optional URL, beside the typed keys for both. The keys
 * fix the wire names and conversions, so toAttributeMap and any later read of the entries use the
 * same rule.
 */
#pragma once

#include <cstddef>
#include <optional>

#include "data/attributes/attribute_conversions.hpp"
#include "data/attributes/data_event_attributes.hpp"
#include "data/attributes/data_event_source_type.hpp"
#include "port/uri.hpp"

namespace ostrevane::data::attributes {

// Where the events come from.
class SourceAttributes final : public DataEventAttributes {
 public:
  // Required: reading it from a map without source.type throws, while a missing source.url gives
  // std::nullopt.
  static constexpr RequiredLens<DataEventSourceType> TYPE{"source.type",
                                                          kValueConversion<DataEventSourceType>};
  static constexpr OptionalLens<port::Uri> URL{"source.url", kUriConversion};

  explicit SourceAttributes(DataEventSourceType type, std::optional<port::Uri> url = std::nullopt)
      : m_type(std::move(type)), m_url(std::move(url)) {}

  // The accessors return references into the group, so they must not outlive it.
  const DataEventSourceType& type() const noexcept { return m_type; }
  const std::optional<port::Uri>& url() const noexcept { return m_url; }

  // "source.type", then "source.url" when present.
  AttributeMap toAttributeMap() const override;

  friend bool operator==(const SourceAttributes& a, const SourceAttributes& b) {
    return a.m_type == b.m_type && a.m_url == b.m_url;
  }

 private:
  DataEventSourceType m_type;
  std::optional<port::Uri> m_url;
};

std::size_t hashValue(const SourceAttributes& group);

}  // namespace ostrevane::data::attributes

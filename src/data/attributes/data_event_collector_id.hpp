#pragma once

#include "port/ostrevane_value.hpp"
#include "port/value_factory.hpp"
#include "util/value_type_mappings.hpp"

namespace ostrevane::data::attributes {

// Names the collector that produced an event ("junit", "dart", "files", "ostrevane",
// "githubAction").
class DataEventCollectorId final : public port::OstrevaneValue<DataEventCollectorId> {
 public:
  using OstrevaneValue::OstrevaneValue;
  // Non-empty text; qualified name "ostrevane.data.attributes.DataEventCollectorId".
  static const port::ValueFactory<DataEventCollectorId>& factory();
};

}  // namespace ostrevane::data::attributes

// JSON: the value's text.
template <>
struct ostrevane::util::JsonAdapter<ostrevane::data::attributes::DataEventCollectorId>
    : ostrevane::util::JsonValueTextMapping<ostrevane::data::attributes::DataEventCollectorId> {};

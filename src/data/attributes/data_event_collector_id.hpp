#pragma once

#include "port/ostrevane_value.hpp"
#include "port/value_factory.hpp"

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

#pragma once

#include "port/ostrevane_value.hpp"
#include "port/value_factory.hpp"
#include "util/value_type_mappings.hpp"

namespace ostrevane::data::attributes {

// The kind of system the events come from.
class DataEventSourceType final : public port::OstrevaneValue<DataEventSourceType> {
 public:
  using OstrevaneValue::OstrevaneValue;
  // Non-empty text; qualified name "ostrevane.data.attributes.DataEventSourceType".
  static const port::ValueFactory<DataEventSourceType>& factory();

  static const DataEventSourceType& cli();           // "CLI": outside any recognised CI system
  static const DataEventSourceType& gitHubAction();  // "GitHubAction"
};

}  // namespace ostrevane::data::attributes

// JSON: the value's text.
template <>
struct ostrevane::util::JsonAdapter<ostrevane::data::attributes::DataEventSourceType>
    : ostrevane::util::JsonValueTextMapping<ostrevane::data::attributes::DataEventSourceType> {};

#pragma once

#include <string>

#include "port/value.hpp"
#include "port/value_factory.hpp"
#include "util/value_type_mappings.hpp"

namespace ostrevane::data {

// A series of events; known to the codecs (its JSON is its text), used by no record.
class DataEventSeriesId final : public port::Value<DataEventSeriesId, std::string> {
 public:
  using Value::Value;
  // Non-empty text; qualified name "ostrevane.data.DataEventSeriesId".
  static const port::ValueFactory<DataEventSeriesId>& factory();
};

}  // namespace ostrevane::data

// JSON: the value's text.
template <>
struct ostrevane::util::JsonAdapter<ostrevane::data::DataEventSeriesId>
    : ostrevane::util::JsonValueTextMapping<ostrevane::data::DataEventSeriesId> {};

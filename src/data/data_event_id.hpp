#pragma once

#include "port/uuid.hpp"
#include "port/value.hpp"
#include "port/value_factory.hpp"
#include "util/value_type_mappings.hpp"

namespace ostrevane::data {

// An event's identifier, a UUID; new ones are drawn with port's `random`.
class DataEventId final : public port::Value<DataEventId, port::Uuid> {
 public:
  using Value::Value;
  // UUID kind; qualified name "ostrevane.data.DataEventId".
  static const port::ValueFactory<DataEventId>& factory();
};

}  // namespace ostrevane::data

// JSON: the value's text.
template <>
struct ostrevane::util::JsonAdapter<ostrevane::data::DataEventId>
    : ostrevane::util::JsonValueTextMapping<ostrevane::data::DataEventId> {};

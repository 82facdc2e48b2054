#pragma once

#include <initializer_list>
#include <vector>

#include "data/attributes/attribute_map.hpp"
#include "data/attributes/data_event_attribute_lens.hpp"

namespace ostrevane::data::attributes {

// An attribute group: a small typed record standing for attributes that a CI environment or
// a collector adds to every event it handles.
class DataEventAttributes {
 public:
  virtual ~DataEventAttributes() = default;
  // A new map of the group's entries, in field order; absent optional fields give no entry.
  virtual AttributeMap toAttributeMap() const = 0;

 protected:
  DataEventAttributes() = default;
  DataEventAttributes(const DataEventAttributes&) = default;
  DataEventAttributes& operator=(const DataEventAttributes&) = default;
};

// The map made by applying the injections, in order, to an empty map.
AttributeMap attributes(std::initializer_list<AttributeInjection> injections);
AttributeMap attributes(const std::vector<AttributeInjection>& injections);

}  // namespace ostrevane::data::attributes

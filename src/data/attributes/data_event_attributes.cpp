#include "data/attributes/data_event_attributes.hpp"

#include <utility>

namespace ostrevane::data::attributes {

AttributeMap attributes(std::initializer_list<AttributeInjection> injections) {
  AttributeMap map;
  for (const auto& injection : injections) {
    map = injection(std::move(map));
  }
  return map;
}

AttributeMap attributes(const std::vector<AttributeInjection>& injections) {
  AttributeMap map;
  for (const auto& injection : injections) {
    map = injection(std::move(map));
  }
  return map;
}

}  // namespace ostrevane::data::attributes

/*
 * Builds an attribute map by passing one map through a sequence of injections, with a shared
 * template behind both overloads.
 */
#include "data/attributes/data_event_attributes.hpp"

#include <utility>

namespace ostrevane::data::attributes {
namespace {

template <class Injections>
AttributeMap applyToEmpty(const Injections& injections) {
  AttributeMap map;
  for (const auto& injection : injections) {
    // Each write clears older entries of its name, so of two injections for one key the later
    // wins.
    map = injection(std::move(map));
  }
  return map;
}

}  // namespace

AttributeMap attributes(std::initializer_list<AttributeInjection> injections) {
  return applyToEmpty(injections);
}

AttributeMap attributes(const std::vector<AttributeInjection>& injections) {
  return applyToEmpty(injections);
}

}  // namespace ostrevane::data::attributes

/*
 * Turns a collector group into attribute entries through its own typed keys, and hashes it from
 * the same two fields that its equality compares.
 */
#include "data/attributes/collector_attributes.hpp"

#include <functional>

namespace ostrevane::data::attributes {

AttributeMap CollectorAttributes::toAttributeMap() const {
  return attributes({ID.of(m_id), SOURCE.of(m_source)});
}

std::size_t hashValue(const CollectorAttributes& group) {
  // An absent source adds 0, so an id hash of 2 alone gives 2 * 31 + 0 = 62.
  std::size_t h = port::ValueHash{}(group.id());
  return h * 31 + (group.source() ? std::hash<std::string>{}(*group.source()) : 0);
}

}  // namespace ostrevane::data::attributes

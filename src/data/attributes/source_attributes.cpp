/*
 * Writes a source group as attribute entries and hashes it from the two fields that its equality
 * compares.
 */
#include "data/attributes/source_attributes.hpp"

#include <functional>
#include <string>

namespace ostrevane::data::attributes {

AttributeMap SourceAttributes::toAttributeMap() const {
  return attributes({TYPE.of(m_type), URL.of(m_url)});
}

std::size_t hashValue(const SourceAttributes& group) {
  std::size_t h = port::ValueHash{}(group.type());
  // A missing URL counts as 0, so the type's hash still decides the result.
  return h * 31 + (group.url() ? std::hash<std::string>{}(group.url()->toString()) : 0);
}

}  // namespace ostrevane::data::attributes

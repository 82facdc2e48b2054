/*
 * Builds the text form and the hash of a project descriptor from its two identifiers.
 */
#include "core/project_descriptor.hpp"

#include "core/record_hash.hpp"
#include "core/record_text.hpp"

namespace ostrevane::core {

std::string ProjectDescriptor::toString() const {
  return RecordText("ProjectDescriptor")
      .field("orgId", m_orgId.value())
      .field("projectId", m_projectId.value())
      .str();
}

}  // namespace ostrevane::core

std::size_t std::hash<ostrevane::core::ProjectDescriptor>::operator()(
    const ostrevane::core::ProjectDescriptor& descriptor) const noexcept {
  std::size_t seed = 0;
  // Both fields that operator== compares are folded in, so equal descriptors hash alike;
  // hashCombine is order-sensitive, so swapping these calls changes the hash.
  ostrevane::core::hashCombine(seed, ostrevane::port::ValueHash{}(descriptor.orgId()));
  ostrevane::core::hashCombine(seed, ostrevane::port::ValueHash{}(descriptor.projectId()));
  return seed;
}

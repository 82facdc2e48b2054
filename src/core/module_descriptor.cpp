/*
 * Builds the text form and the hash of a module descriptor, both from organisation, project and
 * module in that order.
 */
#include "core/module_descriptor.hpp"

#include "core/record_hash.hpp"
#include "core/record_text.hpp"

namespace ostrevane::core {

// The label and field names are literals, so renaming the class or a member leaves this text as it
// was.
std::string ModuleDescriptor::toString() const {
  return RecordText("ModuleDescriptor")
      .field("orgId", m_orgId.value())
      .field("projectId", m_projectId.value())
      .field("moduleId", m_moduleId.value())
      .str();
}

}  // namespace ostrevane::core

std::size_t std::hash<ostrevane::core::ModuleDescriptor>::operator()(
    const ostrevane::core::ModuleDescriptor& descriptor) const noexcept {
  std::size_t seed = 0;
  // ValueHash serves all three identifier types, which are the members that operator== compares.
  ostrevane::core::hashCombine(seed, ostrevane::port::ValueHash{}(descriptor.orgId()));
  ostrevane::core::hashCombine(seed, ostrevane::port::ValueHash{}(descriptor.projectId()));
  ostrevane::core::hashCombine(seed, ostrevane::port::ValueHash{}(descriptor.moduleId()));
  return seed;
}

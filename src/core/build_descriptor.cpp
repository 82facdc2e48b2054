/*
 * Turns a build's four ids into one line of text and one hash value, taking them in the same order
 * in both. Records that hold a descriptor build on these results, so a change to either form also
 * changes theirs.
 */
#include "core/build_descriptor.hpp"

#include "core/record_hash.hpp"
#include "core/record_text.hpp"

namespace ostrevane::core {

std::string BuildDescriptor::toString() const {
  return RecordText("BuildDescriptor")
      .field("orgId", m_orgId.value())
      .field("projectId", m_projectId.value())
      .field("moduleId", m_moduleId.value())
      .field("buildId", m_buildId.value())
      .str();
}

}  // namespace ostrevane::core

std::size_t std::hash<ostrevane::core::BuildDescriptor>::operator()(
    const ostrevane::core::BuildDescriptor& descriptor) const noexcept {
  // All four ids take part: two builds that differ only in buildId share the first three steps and
  // part at the last.
  std::size_t seed = 0;
  ostrevane::core::hashCombine(seed, ostrevane::port::ValueHash{}(descriptor.orgId()));
  ostrevane::core::hashCombine(seed, ostrevane::port::ValueHash{}(descriptor.projectId()));
  ostrevane::core::hashCombine(seed, ostrevane::port::ValueHash{}(descriptor.moduleId()));
  ostrevane::core::hashCombine(seed, ostrevane::port::ValueHash{}(descriptor.buildId()));
  return seed;
}

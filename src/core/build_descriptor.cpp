#include "core/build_descriptor.hpp"

#include "core/record_hash.hpp"

std::size_t std::hash<ostrevane::core::BuildDescriptor>::operator()(
    const ostrevane::core::BuildDescriptor& descriptor) const noexcept {
  std::size_t seed = 0;
  ostrevane::core::hashCombine(seed, ostrevane::port::ValueHash{}(descriptor.orgId()));
  ostrevane::core::hashCombine(seed, ostrevane::port::ValueHash{}(descriptor.projectId()));
  ostrevane::core::hashCombine(seed, ostrevane::port::ValueHash{}(descriptor.moduleId()));
  ostrevane::core::hashCombine(seed, ostrevane::port::ValueHash{}(descriptor.buildId()));
  return seed;
}

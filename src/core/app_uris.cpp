/*
 * Gives the two customer-scoped records their text and their hash. Both are made from the same two
 * members that the defaulted equality compares, so a member added to a record belongs in its text
 * and its hash as well. The nested descriptor supplies its own toString and std::hash, and its
 * fields are not repeated here.
 */
#include "core/app_uris.hpp"

#include "core/record_hash.hpp"
#include "core/record_text.hpp"

namespace ostrevane::core {

std::string BuildParam::toString() const {
  return RecordText("BuildParam")
      .field("customer", m_customer.toString())
      .field("build", m_build.toString())
      .str();
}

std::string ModuleSummaryParam::toString() const {
  return RecordText("ModuleSummaryParam")
      .field("customer", m_customer.toString())
      .field("module", m_module.toString())
      .str();
}

}  // namespace ostrevane::core

std::size_t std::hash<ostrevane::core::BuildParam>::operator()(
    const ostrevane::core::BuildParam& param) const noexcept {
  std::size_t seed = 0;
  ostrevane::core::hashCombine(seed, ostrevane::port::ValueHash{}(param.customer()));
  // The descriptor is first reduced to one value by its own hash, which then joins the customer's
  // in `seed`.
  ostrevane::core::hashCombine(seed, std::hash<ostrevane::core::BuildDescriptor>{}(param.build()));
  return seed;
}

std::size_t std::hash<ostrevane::core::ModuleSummaryParam>::operator()(
    const ostrevane::core::ModuleSummaryParam& param) const noexcept {
  std::size_t seed = 0;
  ostrevane::core::hashCombine(seed, ostrevane::port::ValueHash{}(param.customer()));
  ostrevane::core::hashCombine(seed,
                               std::hash<ostrevane::core::ModuleDescriptor>{}(param.module()));
  return seed;
}

/*
 * Gives the count records their text forms and hashes. The list record builds on the single one in
 * both: its text embeds each element's toString, and its hash folds in each element's std::hash.
 */
#include "core/test_count_param.hpp"

#include "core/record_hash.hpp"
#include "core/record_text.hpp"

namespace ostrevane::core {

std::string TestCountParam::toString() const {
  return RecordText("TestCountParam")
      .field("label", m_label)
      .field("successful", std::to_string(m_successful))
      .field("failed", std::to_string(m_failed))
      .field("skipped", std::to_string(m_skipped))
      .str();
}

std::string TestCountsParam::toString() const {
  // An empty list reads "TestCountsParam(counts=[])".
  return RecordText("TestCountsParam").field("counts", listText(m_counts)).str();
}

}  // namespace ostrevane::core

std::size_t std::hash<ostrevane::core::TestCountParam>::operator()(
    const ostrevane::core::TestCountParam& param) const noexcept {
  std::size_t seed = 0;
  // These are the fields the defaulted operator== compares; a field added to the class can join
  // the hash only if equality compares it too.
  ostrevane::core::hashCombine(seed, std::hash<std::string>{}(param.label()));
  ostrevane::core::hashCombine(seed, std::hash<std::int64_t>{}(param.successful()));
  ostrevane::core::hashCombine(seed, std::hash<std::int64_t>{}(param.failed()));
  ostrevane::core::hashCombine(seed, std::hash<std::int64_t>{}(param.skipped()));
  return seed;
}

std::size_t std::hash<ostrevane::core::TestCountsParam>::operator()(
    const ostrevane::core::TestCountsParam& param) const noexcept {
  std::size_t seed = 0;
  // Folding in list order makes reordered lists hash differently as a rule; an empty list hashes
  // to 0.
  for (const auto& count : param.counts()) {
    ostrevane::core::hashCombine(seed, std::hash<ostrevane::core::TestCountParam>{}(count));
  }
  return seed;
}

/*
 * Gives the duration records their text forms and hashes, with the list record delegating to the
 * single record for each element.
 */
#include "core/test_duration_param.hpp"

#include "core/record_hash.hpp"
#include "core/record_text.hpp"

namespace ostrevane::core {

std::string TestDurationParam::toString() const {
  return RecordText("TestDurationParam")
      .field("label", m_label)
      .field("duration", std::to_string(m_duration))
      .str();
}

std::string TestDurationsParam::toString() const {
  return RecordText("TestDurationsParam").field("durations", listText(m_durations)).str();
}

}  // namespace ostrevane::core

std::size_t std::hash<ostrevane::core::TestDurationParam>::operator()(
    const ostrevane::core::TestDurationParam& param) const noexcept {
  std::size_t seed = 0;
  // Label first, then duration: hashCombine is order-sensitive, so the order is part of the
  // result.
  ostrevane::core::hashCombine(seed, std::hash<std::string>{}(param.label()));
  ostrevane::core::hashCombine(seed, std::hash<std::int64_t>{}(param.duration()));
  return seed;
}

std::size_t std::hash<ostrevane::core::TestDurationsParam>::operator()(
    const ostrevane::core::TestDurationsParam& param) const noexcept {
  std::size_t seed = 0;
  // The fold starts from 0, which is also the hash of an empty list.
  for (const auto& duration : param.durations()) {
    ostrevane::core::hashCombine(seed, std::hash<ostrevane::core::TestDurationParam>{}(duration));
  }
  return seed;
}

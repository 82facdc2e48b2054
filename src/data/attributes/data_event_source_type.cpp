/*
 * Supplies the factory for source types and two ready-made values, each a function-local static
 * built on first use.
 */
#include "data/attributes/data_event_source_type.hpp"

namespace ostrevane::data::attributes {

const port::ValueFactory<DataEventSourceType>& DataEventSourceType::factory() {
  static const auto kFactory = port::nonEmptyTextFactory<DataEventSourceType>(
      "ostrevane.data.attributes.DataEventSourceType");
  return kFactory;
}

// The reference stays valid until static destruction, so callers may hold it without copying the
// value.
const DataEventSourceType& DataEventSourceType::cli() {
  static const DataEventSourceType kType = of("CLI");
  return kType;
}

const DataEventSourceType& DataEventSourceType::gitHubAction() {
  static const DataEventSourceType kType = of("GitHubAction");
  return kType;
}

}  // namespace ostrevane::data::attributes

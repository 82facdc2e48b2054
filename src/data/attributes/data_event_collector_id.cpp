/*
 * Supplies the factory for collector ids, built on the first call and returned by reference from
 * then on.
 */
#include "data/attributes/data_event_collector_id.hpp"

namespace ostrevane::data::attributes {

const port::ValueFactory<DataEventCollectorId>& DataEventCollectorId::factory() {
  static const auto kFactory = port::nonEmptyTextFactory<DataEventCollectorId>(
      "ostrevane.data.attributes.DataEventCollectorId");
  return kFactory;
}

}  // namespace ostrevane::data::attributes

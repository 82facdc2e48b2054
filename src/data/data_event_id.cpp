/*
 * Builds the UUID-backed identifier's factory on first use and shares it afterwards.
 */
#include "data/data_event_id.hpp"

namespace ostrevane::data {

const port::ValueFactory<DataEventId>& DataEventId::factory() {
  static const auto kFactory = port::uuidFactory<DataEventId>("ostrevane.data.DataEventId");
  return kFactory;
}

}  // namespace ostrevane::data

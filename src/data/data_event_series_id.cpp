/*
 * Builds the series identifier's non-empty-text factory on first use; later calls return the same
 * object.
 */
#include "data/data_event_series_id.hpp"

namespace ostrevane::data {

const port::ValueFactory<DataEventSeriesId>& DataEventSeriesId::factory() {
  static const auto kFactory =
      port::nonEmptyTextFactory<DataEventSeriesId>("ostrevane.data.DataEventSeriesId");
  return kFactory;
}

}  // namespace ostrevane::data

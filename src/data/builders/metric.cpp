/*
 * Builds a metric event that pairs one name with one decimal value.
 */
#include "data/builders/metric.hpp"

#include "data/attributes/data_event_attribute_keys.hpp"

namespace ostrevane::data::builders {

using Keys = attributes::DataEventAttributeKeys;

// The value stays a port::Decimal up to its key, so this function never passes it through binary
// floating point, which could not hold 0.1 exactly.
DataEvent Metric(DataEventId id, std::int64_t timestamp, std::string name, port::Decimal value,
                 std::optional<std::string> relatedTo) {
  return DataEvent(DataEventType::metric(), std::move(id), timestamp, DataEventStatus::successful,
                   std::nullopt,
                   attributes::attributes({
                       Keys::RELATED_TO.of(relatedTo),
                       Keys::METRIC_NAME.of(name),
                       Keys::METRIC_VALUE.of(value),
                   }));
}

}  // namespace ostrevane::data::builders

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "data/data_event.hpp"
#include "port/decimal.hpp"

namespace ostrevane::data::builders {

// A "metric" event, status successful. Attributes: "event.relatedTo" (when given),
// "metric.name", "metric.value" (the decimal's scientific text, so 1.50 stays 1.50).
DataEvent Metric(DataEventId id, std::int64_t timestamp, std::string name, port::Decimal value,
                 std::optional<std::string> relatedTo = std::nullopt);

}  // namespace ostrevane::data::builders

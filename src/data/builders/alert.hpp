#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "data/attributes/attribute_enums.hpp"
#include "data/data_event.hpp"

namespace ostrevane::data::builders {

// An "alert" event, status successful. Attributes: "event.relatedTo" (when given),
// "alert.severity", "alert.text".
DataEvent Alert(DataEventId id, std::int64_t timestamp, attributes::AlertSeverity severity,
                std::string text, std::optional<std::string> relatedTo = std::nullopt);

}  // namespace ostrevane::data::builders

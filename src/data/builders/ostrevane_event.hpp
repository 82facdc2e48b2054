#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "data/attributes/attribute_enums.hpp"
#include "data/data_event.hpp"

namespace ostrevane::data::builders {

// An "ostrevane" event (the program's own, about a command or a collection run), status
// successful. Attributes: "ostrevane.category", "ostrevane.startedAt",
// "ostrevane.completedAt", "ostrevane.details" (when given).
DataEvent OstrevaneEvent(DataEventId id, std::int64_t timestamp,
                         attributes::OstrevaneEventCategory category, std::int64_t startedAt,
                         std::int64_t completedAt,
                         std::optional<std::string> details = std::nullopt);

}  // namespace ostrevane::data::builders

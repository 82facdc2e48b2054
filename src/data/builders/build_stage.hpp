#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "data/attributes/attribute_enums.hpp"
#include "data/data_event.hpp"
#include "port/uri.hpp"

namespace ostrevane::data::builders {

// A "build-stage" event with the given status. Attributes: "event.relatedTo" (when given),
// "event.duration" (completedAt - startedAt, wrapping on 64-bit overflow; 0 without
// completedAt), "buildStage.startedAt", "buildStage.completedAt", "buildStage.name",
// "buildStage.category", "buildStage.message", "buildStage.url" (optional ones when given).
DataEvent BuildStage(DataEventId id, std::int64_t timestamp, DataEventStatus status,
                     std::string name, attributes::BuildStageCategory category,
                     std::int64_t startedAt, std::optional<std::int64_t> completedAt = std::nullopt,
                     std::optional<std::string> relatedTo = std::nullopt,
                     std::optional<std::string> message = std::nullopt,
                     std::optional<port::Uri> url = std::nullopt);

}  // namespace ostrevane::data::builders

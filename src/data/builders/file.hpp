#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "data/attributes/attribute_enums.hpp"
#include "data/data_event.hpp"

namespace ostrevane::data::builders {

// A "file" event, status successful. Attributes: "event.relatedTo" (when given),
// "file.name", "file.path", "file.contentType", "file.category".
DataEvent File(DataEventId id, std::int64_t timestamp, std::string name, std::string path,
               std::string contentType, attributes::FileCategory category,
               std::optional<std::string> relatedTo = std::nullopt);

}  // namespace ostrevane::data::builders

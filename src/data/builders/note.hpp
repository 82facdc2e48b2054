#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "data/data_event.hpp"

namespace ostrevane::data::builders {

// A "note" event, status successful. Attributes: "event.relatedTo" (when given),
// "note.title", "note.content".
DataEvent Note(DataEventId id, std::int64_t timestamp, std::string title, std::string content,
               std::optional<std::string> relatedTo = std::nullopt);

}  // namespace ostrevane::data::builders

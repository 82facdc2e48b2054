#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "data/data_event.hpp"
#include "port/uri.hpp"

namespace ostrevane::data::builders {

// A "link" event, status successful. Attributes: "event.relatedTo" (when given),
// "link.label", "link.url", "link.group" (when given).
DataEvent Link(DataEventId id, std::int64_t timestamp, std::string label, port::Uri url,
               std::optional<std::string> group = std::nullopt,
               std::optional<std::string> relatedTo = std::nullopt);

}  // namespace ostrevane::data::builders

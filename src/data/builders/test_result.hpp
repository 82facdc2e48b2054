#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "data/attributes/attribute_enums.hpp"
#include "data/data_event.hpp"

namespace ostrevane::data::builders {

// A "test-result" event with the given status and attachments (passed through; absent stays
// absent). Attributes: "event.duration" (always, first), "event.relatedTo" (when given),
// "test.category", "test.name", "test.class", "test.suite", "test.message" (when given).
// Note the order: `message` comes before `relatedTo`.
DataEvent TestResult(DataEventId id, std::int64_t timestamp, DataEventStatus status,
                     attributes::TestResultCategory category, std::string name,
                     std::string className, std::string suite, std::int64_t duration,
                     std::optional<std::string> message = std::nullopt,
                     std::optional<std::string> relatedTo = std::nullopt,
                     DataEvent::Attachments attachments = std::nullopt);

}  // namespace ostrevane::data::builders

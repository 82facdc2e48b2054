/*
 * Builds the event that records one of the program's own activities with its category, start and
 * end.
 */
#include "data/builders/ostrevane_event.hpp"

#include "data/attributes/data_event_attribute_keys.hpp"

namespace ostrevane::data::builders {

using Keys = attributes::DataEventAttributeKeys;

// Unlike a build stage, this event requires its completion time, and it stores neither a duration
// nor a relation. A reader who needs the duration must subtract startedAt from completedAt.
DataEvent OstrevaneEvent(DataEventId id, std::int64_t timestamp,
                         attributes::OstrevaneEventCategory category, std::int64_t startedAt,
                         std::int64_t completedAt, std::optional<std::string> details) {
  return DataEvent(DataEventType::ostrevane(), std::move(id), timestamp,
                   DataEventStatus::successful, std::nullopt,
                   attributes::attributes({
                       Keys::OSTREVANE_EVENT_CATEGORY.of(category),
                       Keys::OSTREVANE_EVENT_STARTED_AT.of(startedAt),
                       Keys::OSTREVANE_EVENT_COMPLETED_AT.of(completedAt),
                       Keys::OSTREVANE_EVENT_DETAILS.of(details),
                   }));
}

}  // namespace ostrevane::data::builders

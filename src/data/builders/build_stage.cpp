/*
 * Builds a build-stage event from the caller's status and times, deriving the duration itself so
 * that it agrees with the two times stored beside it.
 */
#include "data/builders/build_stage.hpp"

#include "data/attributes/data_event_attribute_keys.hpp"
#include "data/builders/wrapping.hpp"

namespace ostrevane::data::builders {

using Keys = attributes::DataEventAttributeKeys;

DataEvent BuildStage(DataEventId id, std::int64_t timestamp, DataEventStatus status,
                     std::string name, attributes::BuildStageCategory category,
                     std::int64_t startedAt, std::optional<std::int64_t> completedAt,
                     std::optional<std::string> relatedTo, std::optional<std::string> message,
                     std::optional<port::Uri> url) {
  // Started at 1000 and completed at 4500 gives 3500; a completion before the start gives a
  // negative duration, which is not clamped. A stage without completion also gets 0, so only the
  // missing completedAt attribute tells it from one that took no time.
  const std::int64_t duration = completedAt ? wrappingSubtract(*completedAt, startedAt) : 0;
  return DataEvent(DataEventType::buildStage(), std::move(id), timestamp, status, std::nullopt,
                   attributes::attributes({
                       Keys::RELATED_TO.of(relatedTo),
                       Keys::DURATION.of(duration),
                       Keys::BUILD_STAGE_STARTED_AT.of(startedAt),
                       Keys::BUILD_STAGE_COMPLETED_AT.of(completedAt),
                       Keys::BUILD_STAGE_NAME.of(name),
                       Keys::BUILD_STAGE_CATEGORY.of(category),
                       Keys::BUILD_STAGE_MESSAGE.of(message),
                       Keys::BUILD_STAGE_URL.of(url),
                   }));
}

}  // namespace ostrevane::data::builders

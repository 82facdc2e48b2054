/*
 * Builds an alert event by handing the severity, text and optional relation to the attribute keys
 * and wrapping the result in a DataEvent.
 */
#include "data/builders/alert.hpp"

#include "data/attributes/data_event_attribute_keys.hpp"

namespace ostrevane::data::builders {

using Keys = attributes::DataEventAttributeKeys;

DataEvent Alert(DataEventId id, std::int64_t timestamp, attributes::AlertSeverity severity,
                std::string text, std::optional<std::string> relatedTo) {
  // The nullopt fills the attachments slot, so an alert carries none.
  return DataEvent(DataEventType::alert(), std::move(id), timestamp, DataEventStatus::successful,
                   std::nullopt,
                   attributes::attributes({
                       Keys::RELATED_TO.of(relatedTo),
                       Keys::ALERT_SEVERITY.of(severity),
                       Keys::ALERT_TEXT.of(text),
                   }));
}

}  // namespace ostrevane::data::builders

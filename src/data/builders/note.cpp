/*
 * Builds a note event from a title and its content, optionally tied to another event.
 */
#include "data/builders/note.hpp"

#include "data/attributes/data_event_attribute_keys.hpp"

namespace ostrevane::data::builders {

using Keys = attributes::DataEventAttributeKeys;

// Title and content are both strings, so the compiler does not catch them swapped; neither is
// checked for being empty here.
DataEvent Note(DataEventId id, std::int64_t timestamp, std::string title, std::string content,
               std::optional<std::string> relatedTo) {
  return DataEvent(DataEventType::note(), std::move(id), timestamp, DataEventStatus::successful,
                   std::nullopt,
                   attributes::attributes({
                       Keys::RELATED_TO.of(relatedTo),
                       Keys::NOTE_TITLE.of(title),
                       Keys::NOTE_CONTENT.of(content),
                   }));
}

}  // namespace ostrevane::data::builders

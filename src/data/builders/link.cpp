/*
 * Builds a link event from a label and a URL, with an optional group and relation.
 */
#include "data/builders/link.hpp"

#include "data/attributes/data_event_attribute_keys.hpp"

namespace ostrevane::data::builders {

using Keys = attributes::DataEventAttributeKeys;

// Both optional strings have the same type: a lone fifth argument is the group, and a relation
// without a group needs an explicit nullopt before it.
DataEvent Link(DataEventId id, std::int64_t timestamp, std::string label, port::Uri url,
               std::optional<std::string> group, std::optional<std::string> relatedTo) {
  return DataEvent(DataEventType::link(), std::move(id), timestamp, DataEventStatus::successful,
                   std::nullopt,
                   attributes::attributes({
                       Keys::RELATED_TO.of(relatedTo),
                       Keys::LINK_LABEL.of(label),
                       Keys::LINK_URL.of(url),
                       Keys::LINK_GROUP.of(group),
                   }));
}

}  // namespace ostrevane::data::builders

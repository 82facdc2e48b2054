/*
 * Builds a file event that describes a file by name, path, content type and category; the file
 * itself is not opened or read here.
 */
#include "data/builders/file.hpp"

#include "data/attributes/data_event_attribute_keys.hpp"

namespace ostrevane::data::builders {

using Keys = attributes::DataEventAttributeKeys;

// The name, path and content type are all plain strings, so swapped arguments compile and are
// stored under the wrong keys.
DataEvent File(DataEventId id, std::int64_t timestamp, std::string name, std::string path,
               std::string contentType, attributes::FileCategory category,
               std::optional<std::string> relatedTo) {
  return DataEvent(DataEventType::file(), std::move(id), timestamp, DataEventStatus::successful,
                   std::nullopt,
                   attributes::attributes({
                       Keys::RELATED_TO.of(relatedTo),
                       Keys::FILE_NAME.of(name),
                       Keys::FILE_PATH.of(path),
                       Keys::FILE_CONTENT_TYPE.of(contentType),
                       Keys::FILE_CATEGORY.of(category),
                   }));
}

}  // namespace ostrevane::data::builders

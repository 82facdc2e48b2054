/*
 * Checks a file event's name, path, content type and category in that order through
 * `validateKeys`, so only the first unreadable one is reported.
 */
#include "data/validators/file_validator.hpp"

#include "data/attributes/data_event_attribute_keys.hpp"

namespace ostrevane::data::validators {

using Keys = attributes::DataEventAttributeKeys;

const FileValidator& FileValidator::instance() {
  static const FileValidator kInstance;
  return kInstance;
}

ValidationResult FileValidator::validate(const DataEvent& event) const {
  return validateKeys(event, Keys::FILE_NAME, Keys::FILE_PATH, Keys::FILE_CONTENT_TYPE,
                      Keys::FILE_CATEGORY);
}

}  // namespace ostrevane::data::validators

/*
 * Checks a note by reading its title and then its content through `validateKeys`, which returns at
 * the first unreadable one.
 */
#include "data/validators/note_validator.hpp"

#include "data/attributes/data_event_attribute_keys.hpp"

namespace ostrevane::data::validators {

using Keys = attributes::DataEventAttributeKeys;

const NoteValidator& NoteValidator::instance() {
  static const NoteValidator kInstance;
  return kInstance;
}

ValidationResult NoteValidator::validate(const DataEvent& event) const {
  return validateKeys(event, Keys::NOTE_TITLE, Keys::NOTE_CONTENT);
}

}  // namespace ostrevane::data::validators

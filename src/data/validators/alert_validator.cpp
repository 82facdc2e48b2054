/*
 * Checks an alert by passing its text and severity keys to `validateKeys`; when both are
 * unreadable, only the text is reported.
 */
#include "data/validators/alert_validator.hpp"

#include "data/attributes/data_event_attribute_keys.hpp"

namespace ostrevane::data::validators {

using Keys = attributes::DataEventAttributeKeys;

const AlertValidator& AlertValidator::instance() {
  static const AlertValidator kInstance;
  return kInstance;
}

ValidationResult AlertValidator::validate(const DataEvent& event) const {
  return validateKeys(event, Keys::ALERT_TEXT, Keys::ALERT_SEVERITY);
}

}  // namespace ostrevane::data::validators

/*
 * Checks a link through `validateKeys`, label first, then URL, then group; a bad label ends the
 * check before the URL is read.
 */
#include "data/validators/link_validator.hpp"

#include "data/attributes/data_event_attribute_keys.hpp"

namespace ostrevane::data::validators {

using Keys = attributes::DataEventAttributeKeys;

const LinkValidator& LinkValidator::instance() {
  static const LinkValidator kInstance;
  return kInstance;
}

ValidationResult LinkValidator::validate(const DataEvent& event) const {
  return validateKeys(event, Keys::LINK_LABEL, Keys::LINK_URL, Keys::LINK_GROUP);
}

}  // namespace ostrevane::data::validators

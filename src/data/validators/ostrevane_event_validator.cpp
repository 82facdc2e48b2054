/*
 * Checks the program's own events through `validateKeys`: category first, then the start and
 * completion times, then the details. The first key that cannot be read ends the check and names
 * the failure.
 */
#include "data/validators/ostrevane_event_validator.hpp"

#include "data/attributes/data_event_attribute_keys.hpp"

namespace ostrevane::data::validators {

using Keys = attributes::DataEventAttributeKeys;

const OstrevaneEventValidator& OstrevaneEventValidator::instance() {
  static const OstrevaneEventValidator kInstance;
  return kInstance;
}

ValidationResult OstrevaneEventValidator::validate(const DataEvent& event) const {
  return validateKeys(event, Keys::OSTREVANE_EVENT_CATEGORY, Keys::OSTREVANE_EVENT_STARTED_AT,
                      Keys::OSTREVANE_EVENT_COMPLETED_AT, Keys::OSTREVANE_EVENT_DETAILS);
}

}  // namespace ostrevane::data::validators

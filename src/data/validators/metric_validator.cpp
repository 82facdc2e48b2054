/*
 * Checks a metric by reading its name and then its value through `validateKeys`; an unreadable
 * name means the value is never tried.
 */
#include "data/validators/metric_validator.hpp"

#include "data/attributes/data_event_attribute_keys.hpp"

namespace ostrevane::data::validators {

using Keys = attributes::DataEventAttributeKeys;

const MetricValidator& MetricValidator::instance() {
  static const MetricValidator kInstance;
  return kInstance;
}

ValidationResult MetricValidator::validate(const DataEvent& event) const {
  return validateKeys(event, Keys::METRIC_NAME, Keys::METRIC_VALUE);
}

}  // namespace ostrevane::data::validators

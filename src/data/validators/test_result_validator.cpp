/*
 * Checks a test result through `validateKeys`, going from name, class and suite to message and
 * category; with several bad attributes, the earliest in that order is reported.
 */
#include "data/validators/test_result_validator.hpp"

#include "data/attributes/data_event_attribute_keys.hpp"

namespace ostrevane::data::validators {

using Keys = attributes::DataEventAttributeKeys;

const TestResultValidator& TestResultValidator::instance() {
  static const TestResultValidator kInstance;
  return kInstance;
}

ValidationResult TestResultValidator::validate(const DataEvent& event) const {
  return validateKeys(event, Keys::TEST_NAME, Keys::TEST_CLASS, Keys::TEST_SUITE,
                      Keys::TEST_MESSAGE, Keys::TEST_CATEGORY);
}

}  // namespace ostrevane::data::validators

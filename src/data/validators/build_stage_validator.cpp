/*
 * Checks a build stage by handing six keys to `validateKeys`, which stops at the first unreadable
 * one. The argument order therefore decides which failure is reported: a bad name hides a bad URL.
 */
#include "data/validators/build_stage_validator.hpp"

#include "data/attributes/data_event_attribute_keys.hpp"

namespace ostrevane::data::validators {

using Keys = attributes::DataEventAttributeKeys;

const BuildStageValidator& BuildStageValidator::instance() {
  static const BuildStageValidator kInstance;
  return kInstance;
}

ValidationResult BuildStageValidator::validate(const DataEvent& event) const {
  return validateKeys(event, Keys::BUILD_STAGE_NAME, Keys::BUILD_STAGE_STARTED_AT,
                      Keys::BUILD_STAGE_COMPLETED_AT, Keys::BUILD_STAGE_URL,
                      Keys::BUILD_STAGE_CATEGORY, Keys::BUILD_STAGE_MESSAGE);
}

}  // namespace ostrevane::data::validators

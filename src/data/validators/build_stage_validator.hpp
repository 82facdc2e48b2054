#pragma once

#include "data/validators/data_event_validator.hpp"

namespace ostrevane::data::validators {

// Checks a "build-stage" event. "event.relatedTo" and "event.duration" are not read.
class BuildStageValidator final : public DataEventValidator {
 public:
  static const BuildStageValidator& instance();
  ValidationResult validate(const DataEvent& event) const override;
  using DataEventValidator::validate;

 private:
  BuildStageValidator() = default;
};

}  // namespace ostrevane::data::validators

#pragma once

#include "data/validators/data_event_validator.hpp"

namespace ostrevane::data::validators {

// Checks a "alert" event. The text is read before the severity; "event.relatedTo" is not read.
class AlertValidator final : public DataEventValidator {
 public:
  static const AlertValidator& instance();
  ValidationResult validate(const DataEvent& event) const override;
  using DataEventValidator::validate;

 private:
  AlertValidator() = default;
};

}  // namespace ostrevane::data::validators

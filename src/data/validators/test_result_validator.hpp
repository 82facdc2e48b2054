#pragma once

#include "data/validators/data_event_validator.hpp"

namespace ostrevane::data::validators {

// Checks a "test-result" event. The category is read last; "event.relatedTo" and "event.duration"
// are not read.
class TestResultValidator final : public DataEventValidator {
 public:
  static const TestResultValidator& instance();
  ValidationResult validate(const DataEvent& event) const override;
  using DataEventValidator::validate;

 private:
  TestResultValidator() = default;
};

}  // namespace ostrevane::data::validators

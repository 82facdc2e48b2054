#pragma once

#include "data/validators/data_event_validator.hpp"

namespace ostrevane::data::validators {

// Checks a "ostrevane" event. Every key the builder writes is read.
class OstrevaneEventValidator final : public DataEventValidator {
 public:
  static const OstrevaneEventValidator& instance();
  ValidationResult validate(const DataEvent& event) const override;
  using DataEventValidator::validate;

 private:
  OstrevaneEventValidator() = default;
};

}  // namespace ostrevane::data::validators

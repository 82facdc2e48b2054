#pragma once

#include "data/validators/data_event_validator.hpp"

namespace ostrevane::data::validators {

// Checks a "metric" event. "event.relatedTo" is not read.
class MetricValidator final : public DataEventValidator {
 public:
  static const MetricValidator& instance();
  ValidationResult validate(const DataEvent& event) const override;
  using DataEventValidator::validate;

 private:
  MetricValidator() = default;
};

}  // namespace ostrevane::data::validators

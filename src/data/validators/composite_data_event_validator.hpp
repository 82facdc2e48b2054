#pragma once

#include "data/validators/data_event_validator.hpp"

namespace ostrevane::data::validators {

// The entry point of event validation: checks an event by its type's validator and returns
// that validator's result. A type outside the nine fails with "Could not validate event of
// type <type>", cause "Missing validator".
class CompositeDataEventValidator final : public DataEventValidator {
 public:
  static const CompositeDataEventValidator& instance();
  ValidationResult validate(const DataEvent& event) const override;
  using DataEventValidator::validate;

 private:
  CompositeDataEventValidator() = default;
};

}  // namespace ostrevane::data::validators

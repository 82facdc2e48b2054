#pragma once

#include "data/validators/data_event_validator.hpp"

namespace ostrevane::data::validators {

// Checks a "link" event. "event.relatedTo" is not read.
class LinkValidator final : public DataEventValidator {
 public:
  static const LinkValidator& instance();
  ValidationResult validate(const DataEvent& event) const override;
  using DataEventValidator::validate;

 private:
  LinkValidator() = default;
};

}  // namespace ostrevane::data::validators

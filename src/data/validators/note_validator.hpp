#pragma once

#include "data/validators/data_event_validator.hpp"

namespace ostrevane::data::validators {

// Checks a "note" event. "event.relatedTo" is not read.
class NoteValidator final : public DataEventValidator {
 public:
  static const NoteValidator& instance();
  ValidationResult validate(const DataEvent& event) const override;
  using DataEventValidator::validate;

 private:
  NoteValidator() = default;
};

}  // namespace ostrevane::data::validators

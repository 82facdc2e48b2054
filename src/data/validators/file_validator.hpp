#pragma once

#include "data/validators/data_event_validator.hpp"

namespace ostrevane::data::validators {

// Checks a "file" event. A missing "file.category" passes (its default applies).
class FileValidator final : public DataEventValidator {
 public:
  static const FileValidator& instance();
  ValidationResult validate(const DataEvent& event) const override;
  using DataEventValidator::validate;

 private:
  FileValidator() = default;
};

}  // namespace ostrevane::data::validators

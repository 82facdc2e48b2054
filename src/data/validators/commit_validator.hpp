#pragma once

#include "data/validators/data_event_validator.hpp"

namespace ostrevane::data::validators {

// Checks a "commit" event. The author is read before the committer; the pusher's and the commit's
// addresses are not read.
class CommitValidator final : public DataEventValidator {
 public:
  static const CommitValidator& instance();
  ValidationResult validate(const DataEvent& event) const override;
  using DataEventValidator::validate;

 private:
  CommitValidator() = default;
};

}  // namespace ostrevane::data::validators

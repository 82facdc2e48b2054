#pragma once

#include <new>
#include <optional>
#include <string>

#include "core/ostrevane_failure.hpp"
#include "core/ostrevane_result.hpp"
#include "data/attributes/data_event_attribute_lens.hpp"
#include "data/data_event.hpp"
#include "data/validators/trace_text.hpp"

namespace ostrevane::data::validators {

using ValidationResult = core::OstrevaneResult<DataEvent>;

// The compact JSON of `event` as CoreJson writes it (the text a validation failure shows).
std::string eventJsonText(const DataEvent& event);

// Checks an event against its type's schema: reads keys back through the key table and turns
// a read failure into an EventValidationFailed. Never changes the event, never raises for a
// bad one; a success carries the event unchanged.
class DataEventValidator {
 public:
  virtual ~DataEventValidator() = default;

  // The type's check.
  virtual ValidationResult validate(const DataEvent& event) const = 0;

  // The per-key check: a success carrying `event` when `key` reads from its attributes,
  // else a failure "Failed to validate event attribute '<name>'" whose cause is the read
  // error's trace text, " in event " and the event's compact JSON. Memory exhaustion is not
  // a validation failure and propagates.
  template <class Key>
  static ValidationResult validate(const DataEvent& event, const Key& key) {
    if (auto failure = check(event, key)) {
      return ValidationResult::failure(std::move(*failure));
    }
    return ValidationResult::success(event);
  }

  // The chaining step: a failure is returned unchanged, a success goes on to the per-key
  // check of the event it carries.
  template <class Key>
  static ValidationResult validate(const ValidationResult& result, const Key& key) {
    if (result.isFailure()) {
      return result;
    }
    return validate(result.value(), key);
  }

 protected:
  DataEventValidator() = default;

  // The per-key checks of `keys` in order, stopping at the first failure; equivalent to
  // chaining validate(result, key) but without copying the event at every step.
  template <class... Keys>
  static ValidationResult validateKeys(const DataEvent& event, const Keys&... keys) {
    std::optional<core::EventValidationFailed> failure;
    (void)(... || (failure = check(event, keys)).has_value());
    if (failure) {
      return ValidationResult::failure(std::move(*failure));
    }
    return ValidationResult::success(event);
  }

 private:
  template <class Key>
  static std::optional<core::EventValidationFailed> check(const DataEvent& event, const Key& key) {
    try {
      (void)attribute(event, key);
      return std::nullopt;
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& error) {
      return failedAttribute(key.name(), error, event);
    }
  }

  static core::EventValidationFailed failedAttribute(std::string_view name,
                                                     const std::exception& error,
                                                     const DataEvent& event);
};

}  // namespace ostrevane::data::validators

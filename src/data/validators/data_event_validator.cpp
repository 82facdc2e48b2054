/*
 * Turns a failed attribute read into the failure that validators return, joining the attribute's
 * name, the error's trace and the event's JSON.
 */
#include "data/validators/data_event_validator.hpp"

#include "util/json_codec.hpp"

namespace ostrevane::data::validators {

std::string eventJsonText(const DataEvent& event) { return util::CoreJson.asFormatString(event); }

core::EventValidationFailed DataEventValidator::failedAttribute(std::string_view name,
                                                                const std::exception& error,
                                                                const DataEvent& event) {
  std::string message = "Failed to validate event attribute '";
  message += name;
  message += "'";
  // Nothing is shortened, however long the event.
  std::string cause = traceText(error);
  // The trace already ends with a line break, so " in event " starts a new line after the last
  // cause.
  cause += " in event ";
  cause += eventJsonText(event);
  return core::EventValidationFailed{std::move(message), std::move(cause)};
}

}  // namespace ostrevane::data::validators

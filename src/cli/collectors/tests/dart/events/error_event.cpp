/*
 * Builds an error event by moving its strings into place, and joins them into one text on request.
 */
#include "cli/collectors/tests/dart/events/error_event.hpp"

#include <utility>

namespace ostrevane::cli::collectors::dart {

ErrorEvent::ErrorEvent(std::int64_t time, std::int32_t testID, std::string error,
                       std::string stackTrace, bool isFailure)
    : m_time(time),
      m_testID(testID),
      m_error(std::move(error)),
      m_stackTrace(std::move(stackTrace)),
      m_isFailure(isFailure) {}

std::string ErrorEvent::message() const {
  std::string text;
  // The exact final size, so the appends need no further allocation: "boom" and "at f" reserve 4 +
  // 1 + 4 = 9.
  text.reserve(m_error.size() + 1 + m_stackTrace.size());
  text += m_error;
  text += '\n';
  text += m_stackTrace;
  return text;
}

}  // namespace ostrevane::cli::collectors::dart

/*
 * Moves the two strings of a "print" message into the event, so that arguments given as
 * temporaries are not copied.
 */
#include "cli/collectors/tests/dart/events/message_event.hpp"

#include <utility>

namespace ostrevane::cli::collectors::dart {

MessageEvent::MessageEvent(std::int64_t time, std::int32_t testID, std::string messageType,
                           std::string message)
    : m_time(time),
      m_testID(testID),
      m_messageType(std::move(messageType)),
      m_message(std::move(message)) {}

}  // namespace ostrevane::cli::collectors::dart

/*
 * Represents an error from a test both as a JSON record and as a TestMessage, so that code
 * handling printed and raised text alike can work through the base class. The constructor fills
 * the private fields, the getters read them, and message() joins two of them into a new string.
 */
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "cli/collectors/tests/dart/events/dart_test_event_type.hpp"
#include "cli/collectors/tests/dart/events/test_message.hpp"
#include "util/json_record.hpp"

namespace ostrevane::cli::collectors::dart {

// "error": an error that a test raised, with its stack trace.
class ErrorEvent final : public TestMessage {
 public:
  static constexpr DartTestEventType kKind = DartTestEventType::error;

  ErrorEvent(std::int64_t time, std::int32_t testID, std::string error, std::string stackTrace,
             bool isFailure);

  std::int64_t getTime() const { return m_time; }
  std::int32_t getTestID() const override { return m_testID; }
  // A reference into this event, valid only while the event lives; message() returns a string of
  // its own.
  const std::string& error() const { return m_error; }
  const std::string& stackTrace() const { return m_stackTrace; }
  bool isFailure() const { return m_isFailure; }
  // `error`, one "\n", then `stackTrace`, nothing trimmed (an empty trace leaves the "\n").
  std::string message() const override;

  static constexpr auto jsonMembers() {
    using T = ErrorEvent;
    // Pointers to the private fields can be formed here because the function is a member of the
    // class.
    return std::tuple{
        util::member("time", &T::m_time),           util::member("testID", &T::m_testID),
        util::member("error", &T::m_error),         util::member("stackTrace", &T::m_stackTrace),
        util::member("isFailure", &T::m_isFailure), util::ignored("type")};
  }

 private:
  std::int64_t m_time;
  std::int32_t m_testID;
  std::string m_error;
  std::string m_stackTrace;
  bool m_isFailure;
};

constexpr util::JsonTable jsonTable(const ErrorEvent*) { return util::JsonTable::Cli; }

}  // namespace ostrevane::cli::collectors::dart

#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "cli/collectors/tests/dart/events/dart_test_event_type.hpp"
#include "cli/collectors/tests/dart/events/test_message.hpp"
#include "util/json_record.hpp"

namespace ostrevane::cli::collectors::dart {

// "print": text that a test printed. A class rather than an aggregate because its member
// `message` is also the operation of TestMessage.
class MessageEvent final : public TestMessage {
 public:
  static constexpr DartTestEventType kKind = DartTestEventType::print;

  MessageEvent(std::int64_t time, std::int32_t testID, std::string messageType,
               std::string message);

  std::int64_t getTime() const { return m_time; }
  std::int32_t getTestID() const override { return m_testID; }
  const std::string& messageType() const { return m_messageType; }
  // The printed text exactly as read.
  std::string message() const override { return m_message; }

  static constexpr auto jsonMembers() {
    using T = MessageEvent;
    return std::tuple{util::member("time", &T::m_time), util::member("testID", &T::m_testID),
                      util::member("messageType", &T::m_messageType),
                      util::member("message", &T::m_message), util::ignored("type")};
  }

 private:
  std::int64_t m_time;
  std::int32_t m_testID;
  std::string m_messageType;
  std::string m_message;
};

constexpr util::JsonTable jsonTable(const MessageEvent*) { return util::JsonTable::Cli; }

}  // namespace ostrevane::cli::collectors::dart

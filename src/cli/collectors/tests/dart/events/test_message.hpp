#pragma once

#include <cstdint>
#include <string>

namespace ostrevane::cli::collectors::dart {

// What a test printed or raised: the "print" and "error" messages.
class TestMessage {
 public:
  virtual ~TestMessage() = default;

  // The id of the test the message belongs to.
  virtual std::int32_t getTestID() const = 0;
  // The message's text, nothing trimmed.
  virtual std::string message() const = 0;

 protected:
  TestMessage() = default;
  TestMessage(const TestMessage&) = default;
  TestMessage(TestMessage&&) = default;
  TestMessage& operator=(const TestMessage&) = default;
  TestMessage& operator=(TestMessage&&) = default;
};

}  // namespace ostrevane::cli::collectors::dart

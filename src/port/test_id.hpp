#pragma once

#include <string>

#include "port/value_factory.hpp"

namespace ostrevane::port {

// A test of the service's records. Non-empty text.
class TestId final : public Value<TestId, std::string> {
 public:
  using Value::Value;
  static const ValueFactory<TestId>& factory();
};

}  // namespace ostrevane::port

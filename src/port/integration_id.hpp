#pragma once

#include <string>

#include "port/value_factory.hpp"

namespace ostrevane::port {

// An integration of the service (any text, empty included). Text without a rule.
class IntegrationId final : public Value<IntegrationId, std::string> {
 public:
  using Value::Value;
  static const ValueFactory<IntegrationId>& factory();
};

}  // namespace ostrevane::port

#pragma once

#include <string>

#include "port/value_factory.hpp"

namespace ostrevane::port {

// A build of a module. Non-empty text.
class BuildId final : public Value<BuildId, std::string> {
 public:
  using Value::Value;
  static const ValueFactory<BuildId>& factory();
};

}  // namespace ostrevane::port

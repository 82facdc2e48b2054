#pragma once

#include <string>

#include "port/value_factory.hpp"

namespace ostrevane::port {

// A build stage. Non-empty text.
class BuildStageId final : public Value<BuildStageId, std::string> {
 public:
  using Value::Value;
  static const ValueFactory<BuildStageId>& factory();
};

}  // namespace ostrevane::port

#pragma once

#include <string>

#include "port/value_factory.hpp"

namespace ostrevane::port {

// A project within an organisation. Non-empty text.
class ProjectId final : public Value<ProjectId, std::string> {
 public:
  using Value::Value;
  static const ValueFactory<ProjectId>& factory();
};

}  // namespace ostrevane::port

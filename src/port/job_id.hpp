#pragma once

#include <string>

#include "port/value_factory.hpp"

namespace ostrevane::port {

// A CI job. Non-empty text.
class JobId final : public Value<JobId, std::string> {
 public:
  using Value::Value;
  static const ValueFactory<JobId>& factory();
};

}  // namespace ostrevane::port

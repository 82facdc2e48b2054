#pragma once

#include <string>

#include "port/value_factory.hpp"

namespace ostrevane::port {

// An organisation of the service. Non-empty text.
class OrgId final : public Value<OrgId, std::string> {
 public:
  using Value::Value;
  static const ValueFactory<OrgId>& factory();
};

}  // namespace ostrevane::port

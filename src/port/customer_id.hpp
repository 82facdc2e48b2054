#pragma once

#include "port/uuid.hpp"
#include "port/value_factory.hpp"

namespace ostrevane::port {

// A customer of the service. A UUID.
class CustomerId final : public Value<CustomerId, Uuid> {
 public:
  using Value::Value;
  static const ValueFactory<CustomerId>& factory();
};

}  // namespace ostrevane::port

#pragma once

#include <string>

#include "port/value_factory.hpp"

namespace ostrevane::port {

// A collection of the service. Non-blank text.
class CollectionId final : public Value<CollectionId, std::string> {
 public:
  using Value::Value;
  static const ValueFactory<CollectionId>& factory();
};

}  // namespace ostrevane::port

#pragma once

#include <string>

#include "port/value_factory.hpp"

namespace ostrevane::port {

// Base64 text (the alphabet is not checked). Non-blank text.
class Base64Blob final : public Value<Base64Blob, std::string> {
 public:
  using Value::Value;
  static const ValueFactory<Base64Blob>& factory();
};

}  // namespace ostrevane::port

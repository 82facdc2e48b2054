#pragma once

#include <string>

#include "port/value_factory.hpp"

namespace ostrevane::port {

// The service's API key. Non-empty text. A secret: it has no text form, no stream operator
// and no `show`; `revealForHeader` is the one way to its text, for the request header only.
// The base is private, so code written for any value (which may print it) cannot take one.
class ApiKey final : private Value<ApiKey, std::string> {
 public:
  using Value::of;
  using Value::ofOrNull;
  using Value::parse;
  using Value::Primitive;
  using Value::Value;
  static const ValueFactory<ApiKey>& factory();

  // The whole key, to be put into the "Ostrevane-Api-Key" request header and nowhere else.
  const std::string& revealForHeader() const noexcept { return Value::value(); }

  friend bool operator==(const ApiKey& a, const ApiKey& b) noexcept {
    return a.revealForHeader() == b.revealForHeader();
  }
};

}  // namespace ostrevane::port

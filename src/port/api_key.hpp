#pragma once

#include <string>

#include "port/value_factory.hpp"

namespace ostrevane::port {

// The service's API key. Non-empty text. A secret: it has no text form, no stream operator
// and no `show`; `revealForHeader` is the one way to its text, for the request header only.
class ApiKey final : public Value<ApiKey, std::string> {
 public:
  using Value::Value;
  static const ValueFactory<ApiKey>& factory();

  // The whole key, to be put into the "Ostrevane-Api-Key" request header and nowhere else.
  const std::string& revealForHeader() const noexcept { return Value::value(); }

 private:
  using Value::show;
  using Value::toString;
  using Value::value;
};

}  // namespace ostrevane::port

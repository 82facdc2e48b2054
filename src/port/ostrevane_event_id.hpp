#pragma once

#include <string>

#include "port/value_factory.hpp"

namespace ostrevane::port {

// An event id of the service's records. Non-empty text.
class OstrevaneEventId final : public Value<OstrevaneEventId, std::string> {
 public:
  using Value::Value;
  static const ValueFactory<OstrevaneEventId>& factory();
};

}  // namespace ostrevane::port

#pragma once

#include <cstdint>

#include "port/value_factory.hpp"

namespace ostrevane::port {

// A size in bytes (negative values are accepted). A signed 64-bit integer.
class DataEventSize final : public Value<DataEventSize, std::int64_t> {
 public:
  using Value::Value;
  static const ValueFactory<DataEventSize>& factory();
};

}  // namespace ostrevane::port

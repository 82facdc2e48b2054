#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "port/random_generator.hpp"
#include "port/uuid.hpp"
#include "port/value_factory.hpp"

namespace ostrevane::port {

// The run's random source.
class OstrevaneRandoms {
 public:
  virtual ~OstrevaneRandoms() = default;

  // The cryptographically strong generator that the source holds.
  virtual RandomGenerator& random() = 0;

  // `length` characters, each drawn uniformly from `chars` (one draw per position), as
  // UTF-8. Empty text without any draw when `length` <= 0; throws InvalidArgument when
  // `length` > 0 and `chars` is empty.
  std::string nextString(std::int32_t length, std::u32string_view chars);
};

// A fresh version-4 UUID from the process-wide strong generator (created on first use,
// its use serialised across threads).
Uuid randomUuid();

// A new value of a UUID value type made from a fresh version-4 UUID. `randoms` is the run's
// source; the UUID comes from the process-wide generator, not from it. Never fails.
template <typename V>
requires std::is_same_v<typename V::Primitive, Uuid> V random(const ValueFactory<V>& factory,
                                                              OstrevaneRandoms& randoms) {
  static_cast<void>(randoms);
  return factory.of(randomUuid());
}

}  // namespace ostrevane::port

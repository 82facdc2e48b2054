#include "port/random_generator.hpp"

#include <array>

#include "text/error_kinds.hpp"

namespace ostrevane::port {

std::uint32_t RandomGenerator::nextUint32() {
  std::array<std::uint8_t, 4> bytes{};
  fill(bytes);
  return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
         static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

std::uint32_t RandomGenerator::nextInt(std::uint32_t bound) {
  if (bound == 0) {
    throw InvalidArgument("bound must be positive");
  }
  // Draws below 2^32 mod bound would make the low results more likely; reject them.
  const std::uint32_t threshold = (0u - bound) % bound;
  for (;;) {
    const std::uint32_t draw = nextUint32();
    if (draw >= threshold) {
      return draw % bound;
    }
  }
}

}  // namespace ostrevane::port

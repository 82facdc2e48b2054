#pragma once

#include <cstdint>
#include <span>

namespace ostrevane::port {

// A cryptographically strong source of random bytes with unbiased integer draws on top.
class RandomGenerator {
 public:
  virtual ~RandomGenerator() = default;

  // Fills `out` with random bytes.
  virtual void fill(std::span<std::uint8_t> out) = 0;

  // A uniformly distributed integer in [0, bound), by rejection (no modulo bias).
  // Throws InvalidArgument "bound must be positive" when `bound` is 0.
  std::uint32_t nextInt(std::uint32_t bound);

  std::uint32_t nextUint32();
};

// The platform's strong random source (getrandom(2) on Linux). Stateless; safe to use from
// several threads. It sits in port rather than adapter because `random` below adapter needs it.
class SystemRandom final : public RandomGenerator {
 public:
  // Throws std::system_error when the operating system gives no random bytes.
  void fill(std::span<std::uint8_t> out) override;
};

}  // namespace ostrevane::port

#pragma once

#include <cstdint>

namespace ostrevane::data::builders {

// a - b in two's complement: a difference beyond the signed 64-bit range wraps around
// (signed overflow would be undefined behaviour).
constexpr std::int64_t wrappingSubtract(std::int64_t a, std::int64_t b) noexcept {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

// a + b in two's complement, wrapping likewise.
constexpr std::int64_t wrappingAdd(std::int64_t a, std::int64_t b) noexcept {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

}  // namespace ostrevane::data::builders

#pragma once

#include <cstddef>
#include <functional>
#include <optional>

namespace ostrevane::core {

// Folds `hash` into `seed` (the boost::hash_combine mixing), so record hashes depend on
// their fields in declaration order.
inline void hashCombine(std::size_t& seed, std::size_t hash) noexcept {
  seed ^= hash + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// The hash of an optional field: its value's hash, or a fixed one when absent.
template <typename T, typename Hash = std::hash<T>>
std::size_t optionalHash(const std::optional<T>& value) noexcept {
  return value ? Hash{}(*value) : std::size_t{0x5bd1e995};
}

}  // namespace ostrevane::core

/*
 * Hashes an error reply from its code and message, the two members its equality compares, so equal
 * replies hash alike.
 */
#include "core/ostrevane_api_error.hpp"

#include "core/record_hash.hpp"

std::size_t std::hash<ostrevane::core::OstrevaneApiError>::operator()(
    const ostrevane::core::OstrevaneApiError& error) const noexcept {
  std::size_t seed = 0;
  ostrevane::core::hashCombine(seed, std::hash<std::string>{}(error.code()));
  ostrevane::core::hashCombine(seed, std::hash<std::string>{}(error.message()));
  return seed;
}

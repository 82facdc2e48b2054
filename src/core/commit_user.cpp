/*
 * Hashes a commit user from the same three members that its defaulted equality compares, so equal
 * users can serve as one key in unordered containers.
 */
#include "core/commit_user.hpp"

#include "core/record_hash.hpp"

std::size_t std::hash<ostrevane::core::CommitUser>::operator()(
    const ostrevane::core::CommitUser& user) const noexcept {
  using ostrevane::core::hashCombine;
  using ostrevane::core::optionalHash;
  std::size_t seed = 0;
  hashCombine(seed, optionalHash(user.username()));
  hashCombine(seed, std::hash<std::string>{}(user.name()));
  hashCombine(seed, optionalHash(user.email()));
  return seed;
}

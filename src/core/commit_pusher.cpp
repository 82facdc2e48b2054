/*
 * Hashes a pusher by folding the five members that its equality compares into one seed, so equal
 * pushers hash alike.
 */
#include "core/commit_pusher.hpp"

#include "core/record_hash.hpp"

namespace {

// A URI hashes by its text: equal URIs have equal components, hence equal text.
struct UriHash {
  std::size_t operator()(const ostrevane::port::Uri& uri) const {
    return std::hash<std::string>{}(uri.toString());
  }
};

}  // namespace

std::size_t std::hash<ostrevane::core::CommitPusher>::operator()(
    const ostrevane::core::CommitPusher& pusher) const noexcept {
  using ostrevane::core::hashCombine;
  using ostrevane::core::optionalHash;
  std::size_t seed = 0;
  hashCombine(seed, optionalHash(pusher.username()));
  hashCombine(seed, std::hash<std::string>{}(pusher.name()));
  hashCombine(seed, optionalHash(pusher.email()));
  // UriHash is the second template argument, so the URI type before it has to be spelled out too
  // instead of being deduced.
  hashCombine(seed, optionalHash<ostrevane::port::Uri, UriHash>(pusher.url()));
  hashCombine(seed, optionalHash<ostrevane::port::Uri, UriHash>(pusher.avatarUrl()));
  return seed;
}

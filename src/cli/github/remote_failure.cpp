/*
 * Renders statuses and remote failures as text, which GitHubResult also uses for the message of a
 * wrong value() call, and hashes failures in step with their equality.
 */
#include "cli/github/remote_failure.hpp"

#include "core/record_hash.hpp"
#include "core/record_text.hpp"

namespace ostrevane::cli::github {

std::string HttpStatus::toString() const { return std::to_string(code) + " " + reason; }

std::string RemoteFailure::toString() const {
  return core::RecordText("RemoteFailure")
      .field("method", method)
      .field("uri", uri)
      .field("status", status.toString())
      .field("message", message)
      .str();
}

}  // namespace ostrevane::cli::github

std::size_t std::hash<ostrevane::cli::github::RemoteFailure>::operator()(
    const ostrevane::cli::github::RemoteFailure& failure) const noexcept {
  using ostrevane::core::hashCombine;
  // Takes in the same values that the defaulted operator== compares, with the status split into
  // code and reason, so equal failures have equal hashes. Hashing anything that equality ignores
  // would break this.
  std::size_t seed = 0;
  hashCombine(seed, std::hash<std::string>{}(failure.method));
  hashCombine(seed, std::hash<std::string>{}(failure.uri));
  hashCombine(seed, std::hash<int>{}(failure.status.code));
  hashCombine(seed, std::hash<std::string>{}(failure.status.reason));
  hashCombine(seed, std::hash<std::string>{}(failure.message));
  return seed;
}

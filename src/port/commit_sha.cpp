/*
 * Creates the commit hash type's factory on first use, with non-emptiness as its rule.
 */
#include "port/commit_sha.hpp"

namespace ostrevane::port {

const ValueFactory<CommitSHA>& CommitSHA::factory() {
  static constexpr const char* kName = "ostrevane.port.CommitSHA";
  static const auto kFactory = nonEmptyTextFactory<CommitSHA>(kName);
  return kFactory;
}

}  // namespace ostrevane::port

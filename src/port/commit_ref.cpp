/*
 * Creates the git ref type's non-empty-text factory on first use and returns it thereafter.
 */
#include "port/commit_ref.hpp"

namespace ostrevane::port {

const ValueFactory<CommitRef>& CommitRef::factory() {
  static constexpr const char* kName = "ostrevane.port.CommitRef";
  static const auto kFactory = nonEmptyTextFactory<CommitRef>(kName);
  return kFactory;
}

}  // namespace ostrevane::port

/*
 * Creates the build identifier's non-empty-text factory at the first call and keeps it.
 */
#include "port/build_id.hpp"

namespace ostrevane::port {

const ValueFactory<BuildId>& BuildId::factory() {
  static constexpr const char* kName = "ostrevane.port.BuildId";
  static const auto kFactory = nonEmptyTextFactory<BuildId>(kName);
  return kFactory;
}

}  // namespace ostrevane::port

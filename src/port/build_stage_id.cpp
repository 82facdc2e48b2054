/*
 * Creates the build stage identifier's non-empty-text factory at the first call, then returns that
 * same object.
 */
#include "port/build_stage_id.hpp"

namespace ostrevane::port {

const ValueFactory<BuildStageId>& BuildStageId::factory() {
  static constexpr const char* kName = "ostrevane.port.BuildStageId";
  static const auto kFactory = nonEmptyTextFactory<BuildStageId>(kName);
  return kFactory;
}

}  // namespace ostrevane::port

/*
 * Hands callers a reference to one project id factory that is initialised on first use.
 */
#include "port/project_id.hpp"

namespace ostrevane::port {

const ValueFactory<ProjectId>& ProjectId::factory() {
  static constexpr const char* kName = "ostrevane.port.ProjectId";
  static const auto kFactory = nonEmptyTextFactory<ProjectId>(kName);
  return kFactory;
}

}  // namespace ostrevane::port

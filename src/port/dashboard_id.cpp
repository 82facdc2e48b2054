/*
 * Creates the dashboard identifier's non-blank-text factory on first use; every call shares it.
 */
#include "port/dashboard_id.hpp"

namespace ostrevane::port {

const ValueFactory<DashboardId>& DashboardId::factory() {
  static constexpr const char* kName = "ostrevane.port.DashboardId";
  static const auto kFactory = nonBlankTextFactory<DashboardId>(kName);
  return kFactory;
}

}  // namespace ostrevane::port

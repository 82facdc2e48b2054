/*
 * Keeps one process-wide factory for dashboard names, built on the first call and shared
 * afterwards.
 */
#include "port/dashboard_name.hpp"

namespace ostrevane::port {

const ValueFactory<DashboardName>& DashboardName::factory() {
  static constexpr const char* kName = "ostrevane.port.DashboardName";
  static const auto kFactory = textFactory<DashboardName>(kName, LengthRange{1, 100});
  return kFactory;
}

}  // namespace ostrevane::port

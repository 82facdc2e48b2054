/*
 * Builds the organisation id factory once, on first request, and returns it by reference.
 */
#include "port/org_id.hpp"

namespace ostrevane::port {

const ValueFactory<OrgId>& OrgId::factory() {
  static constexpr const char* kName = "ostrevane.port.OrgId";
  static const auto kFactory = nonEmptyTextFactory<OrgId>(kName);
  return kFactory;
}

}  // namespace ostrevane::port

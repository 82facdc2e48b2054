/*
 * Supplies the shared factory for integration ids, made once and given no length rule.
 */
#include "port/integration_id.hpp"

namespace ostrevane::port {

const ValueFactory<IntegrationId>& IntegrationId::factory() {
  static constexpr const char* kName = "ostrevane.port.IntegrationId";
  static const auto kFactory = textFactory<IntegrationId>(kName);
  return kFactory;
}

}  // namespace ostrevane::port

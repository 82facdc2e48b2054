/*
 * Builds the key type's non-empty-text factory once, on first use.
 */
#include "port/api_key.hpp"

namespace ostrevane::port {

const ValueFactory<ApiKey>& ApiKey::factory() {
  static const auto kFactory = nonEmptyTextFactory<ApiKey>("ostrevane.port.ApiKey");
  return kFactory;
}

}  // namespace ostrevane::port

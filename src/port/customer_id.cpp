/*
 * Creates the customer identifier's factory on first use, over a UUID rather than text.
 */
#include "port/customer_id.hpp"

namespace ostrevane::port {

const ValueFactory<CustomerId>& CustomerId::factory() {
  static constexpr const char* kName = "ostrevane.port.CustomerId";
  static const auto kFactory = uuidFactory<CustomerId>(kName);
  return kFactory;
}

}  // namespace ostrevane::port

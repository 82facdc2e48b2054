/*
 * Serves one factory for byte sizes, set up on first use without a range rule.
 */
#include "port/data_event_size.hpp"

namespace ostrevane::port {

const ValueFactory<DataEventSize>& DataEventSize::factory() {
  static constexpr const char* kName = "ostrevane.port.DataEventSize";
  static const auto kFactory = longFactory<DataEventSize>(kName);
  return kFactory;
}

}  // namespace ostrevane::port

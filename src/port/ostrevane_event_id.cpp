/*
 * Holds the event id factory in a function-local static, so concurrent first calls build it once.
 */
#include "port/ostrevane_event_id.hpp"

namespace ostrevane::port {

const ValueFactory<OstrevaneEventId>& OstrevaneEventId::factory() {
  static constexpr const char* kName = "ostrevane.port.OstrevaneEventId";
  static const auto kFactory = nonEmptyTextFactory<OstrevaneEventId>(kName);
  return kFactory;
}

}  // namespace ostrevane::port

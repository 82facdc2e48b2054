/*
 * Creates the factory for test ids on the first call; later calls reuse it.
 */
#include "port/test_id.hpp"

namespace ostrevane::port {

const ValueFactory<TestId>& TestId::factory() {
  static constexpr const char* kName = "ostrevane.port.TestId";
  static const auto kFactory = nonEmptyTextFactory<TestId>(kName);
  return kFactory;
}

}  // namespace ostrevane::port

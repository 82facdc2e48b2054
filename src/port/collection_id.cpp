/*
 * Creates the collection identifier's factory, which uses the non-blank rule, once on first use.
 */
#include "port/collection_id.hpp"

namespace ostrevane::port {

const ValueFactory<CollectionId>& CollectionId::factory() {
  static constexpr const char* kName = "ostrevane.port.CollectionId";
  static const auto kFactory = nonBlankTextFactory<CollectionId>(kName);
  return kFactory;
}

}  // namespace ostrevane::port

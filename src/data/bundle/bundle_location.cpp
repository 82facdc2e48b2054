/*
 * Creates the location factory once, on first use, and shares it between all callers.
 */
#include "data/bundle/bundle_location.hpp"

namespace ostrevane::data {

const port::ValueFactory<BundleLocation>& BundleLocation::factory() {
  static const auto kFactory = port::uuidFactory<BundleLocation>("ostrevane.data.BundleLocation");
  return kFactory;
}

}  // namespace ostrevane::data

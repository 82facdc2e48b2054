#pragma once

#include "port/uuid.hpp"
#include "port/value.hpp"
#include "port/value_factory.hpp"

namespace ostrevane::data {

// Names one member of a bundle archive: the member's name is the UUID's canonical text.
class BundleLocation final : public port::Value<BundleLocation, port::Uuid> {
 public:
  using Value::Value;
  // UUID kind; qualified name "ostrevane.data.BundleLocation".
  static const port::ValueFactory<BundleLocation>& factory();
};

}  // namespace ostrevane::data

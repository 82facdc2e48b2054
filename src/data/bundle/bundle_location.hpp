#pragma once

#include "port/ostrevane_randoms.hpp"
#include "port/uuid.hpp"
#include "port/value.hpp"
#include "port/value_factory.hpp"
#include "util/value_type_mappings.hpp"

namespace ostrevane::data {

// Names one member of a bundle archive: the member's name is the UUID's canonical text.
class BundleLocation final : public port::Value<BundleLocation, port::Uuid> {
 public:
  using Value::Value;
  // UUID kind; qualified name "ostrevane.data.BundleLocation".
  static const port::ValueFactory<BundleLocation>& factory();

  // A new location holding a fresh version-4 UUID, drawn as port's `random` draws one.
  static BundleLocation random(port::OstrevaneRandoms& randoms) {
    return port::random(factory(), randoms);
  }
};

}  // namespace ostrevane::data

// JSON: the value's text.
template <>
struct ostrevane::util::JsonAdapter<ostrevane::data::BundleLocation>
    : ostrevane::util::JsonValueTextMapping<ostrevane::data::BundleLocation> {};

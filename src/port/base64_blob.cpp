/*
 * Builds the Base64 text type's non-blank-text factory on first use and then shares it.
 */
#include "port/base64_blob.hpp"

namespace ostrevane::port {

const ValueFactory<Base64Blob>& Base64Blob::factory() {
  static constexpr const char* kName = "ostrevane.port.Base64Blob";
  static const auto kFactory = nonBlankTextFactory<Base64Blob>(kName);
  return kFactory;
}

}  // namespace ostrevane::port

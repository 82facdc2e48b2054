/*
 * Gives out a single factory for storage paths, created on first use and kept thereafter.
 */
#include "port/file_storage_path.hpp"

namespace ostrevane::port {

const ValueFactory<FileStoragePath>& FileStoragePath::factory() {
  static constexpr const char* kName = "ostrevane.port.FileStoragePath";
  static const auto kFactory = nonBlankTextFactory<FileStoragePath>(kName);
  return kFactory;
}

}  // namespace ostrevane::port

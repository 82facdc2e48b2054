/*
 * Maps a resource name to a view over bytes linked into the program, without copying them.
 */
#include "core/built_in_resources.hpp"

#include <cstddef>

// Defined by the sources that the build generates from src/core/resources.
namespace ostrevane::generated {
extern const unsigned char kMimeTypesResource[];
extern const std::size_t kMimeTypesResourceSize;
extern const unsigned char kManifestResource[];
extern const std::size_t kManifestResourceSize;
}  // namespace ostrevane::generated

namespace ostrevane::core {

namespace {

// The size travels with the pointer because the array bounds are not known here and a view needs
// no terminating zero.
std::string_view bytes(const unsigned char* data, std::size_t size) noexcept {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace

// Names match exactly, case and leading slash included: "/mime.types" is found, "mime.types" gives
// nullopt.
std::optional<std::string_view> builtInResource(std::string_view name) noexcept {
  if (name == kMimeTypesResourceName) {
    return bytes(generated::kMimeTypesResource, generated::kMimeTypesResourceSize);
  }
  if (name == kManifestResourceName) {
    return bytes(generated::kManifestResource, generated::kManifestResourceSize);
  }
  return std::nullopt;
}

}  // namespace ostrevane::core

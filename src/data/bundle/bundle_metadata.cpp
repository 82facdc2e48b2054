#include "data/bundle/bundle_metadata.hpp"

#include <algorithm>

namespace ostrevane::data {

// Checks member names against the bundle's metadata and hashes that metadata.
bool BundleMetadata::isValidLocation(std::string_view name) const {
  if (name == ".meta") {
    return true;
  }
  // Compares text, so a malformed name simply matches nothing and needs no parsing.
  const auto is = [name](const BundleLocation& location) { return location.toString() == name; };
  return is(events) || std::any_of(files.begin(), files.end(),
                                   [&](const BundleFile& file) { return is(file.location); });
}

// File order affects the hash, as it does equality.
std::size_t hashValue(const BundleMetadata& metadata) {
  std::size_t h = port::ValueHash{}(metadata.events);
  for (const BundleFile& file : metadata.files) {
    h = h * 31 + hashValue(file);
  }
  return h;
}

}  // namespace ostrevane::data

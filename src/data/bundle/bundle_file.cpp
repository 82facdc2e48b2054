#include "data/bundle/bundle_file.hpp"

#include <functional>

namespace ostrevane::data {

// Covers the same five fields that equality compares, so equal files hash alike; multiplying by 31
// makes field order count.
std::size_t hashValue(const BundleFile& file) {
  const std::hash<std::string> text;
  std::size_t h = port::ValueHash{}(file.relatedTo);
  h = h * 31 + port::ValueHash{}(file.location);
  h = h * 31 + text(file.name);
  h = h * 31 + text(file.path);
  return h * 31 + text(file.contentType);
}

}  // namespace ostrevane::data

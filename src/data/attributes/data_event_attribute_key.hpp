#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/attributes/attribute_map.hpp"

namespace ostrevane::data::attributes {

// The one storage rule of attributes over an attribute map. A key named N stores one value
// under N itself, a list of two or more under N[0] … N[n-1], and an empty list not at all.
class DataEventAttributeKey {
 public:
  // Begins every read failure message.
  static constexpr std::string_view kLocation = "attribute";
  static constexpr std::string_view kDescription = "string";
  static constexpr std::string_view kListDescription = "array";

  // The texts stored under `name`: [plain] when the plain key is present, else the indexed
  // entries sorted by index (stable), else nothing. Every indexed entry's index is parsed
  // first, so a malformed one (N[x]) raises the integer conversion's error even when the
  // plain key is present.
  static std::vector<std::string> rawRead(std::string_view name, const AttributeMap& map);

  // `map` with `texts` stored under `name`: one text under the plain key (moved to the end),
  // any other number under the indexed keys (present ones keep their position). Entries of
  // `name` that the new list does not rewrite (the plain key, N[i] beyond the list, N[01])
  // are removed, so a shorter list leaves no stale values behind.
  static AttributeMap rawWrite(std::string_view name, const std::vector<std::string>& texts,
                               AttributeMap map);
};

}  // namespace ostrevane::data::attributes

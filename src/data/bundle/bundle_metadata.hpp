#pragma once

#include <cstddef>
#include <string_view>
#include <tuple>
#include <vector>

#include "data/bundle/bundle_file.hpp"
#include "data/bundle/bundle_location.hpp"
#include "util/json_record.hpp"

namespace ostrevane::data {

// Describes one bundle; written as the archive's first member, ".meta".
struct BundleMetadata {
  BundleLocation events;               // the member holding the events as JSON Lines
  std::vector<BundleFile> files = {};  // one per file member, in staging order

  // True for ".meta" and for the text of `events` or of any file's location; the comparison
  // is exact (an upper-case UUID text is no location).
  bool isValidLocation(std::string_view name) const;

  friend bool operator==(const BundleMetadata&, const BundleMetadata&) = default;

  // JSON: "events" required; "files" absent or null reads as the empty list.
  static constexpr auto jsonMembers() {
    return std::tuple{
        util::member("events", &BundleMetadata::events),
        util::member("files", &BundleMetadata::files, [] { return std::vector<BundleFile>{}; })};
  }
};

std::size_t hashValue(const BundleMetadata& metadata);

}  // namespace ostrevane::data

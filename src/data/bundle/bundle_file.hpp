#pragma once

#include <cstddef>
#include <string>
#include <tuple>

#include "data/bundle/bundle_location.hpp"
#include "data/data_event_id.hpp"
#include "util/json_record.hpp"

namespace ostrevane::data {

// One file member of a bundle, as the file event that describes it gives the file.
struct BundleFile {
  DataEventId relatedTo;    // the file event's identifier
  BundleLocation location;  // the member holding the file's bytes
  std::string name;
  std::string path;  // where the file was taken from
  std::string contentType;

  friend bool operator==(const BundleFile&, const BundleFile&) = default;

  // JSON: every member required, in this order.
  static constexpr auto jsonMembers() {
    return std::tuple{util::member("relatedTo", &BundleFile::relatedTo),
                      util::member("location", &BundleFile::location),
                      util::member("name", &BundleFile::name),
                      util::member("path", &BundleFile::path),
                      util::member("contentType", &BundleFile::contentType)};
  }
};

std::size_t hashValue(const BundleFile& file);

}  // namespace ostrevane::data

#pragma once

#include <cstddef>
#include <string>
#include <tuple>

#include "util/json_record.hpp"

namespace ostrevane::data {

// A file attached to an event. The collection run files it under "attachments/" + name.
struct DataEventAttachment {
  std::string name;         // the attachment's name
  std::string path;         // the file on the local file system
  std::string contentType;  // the file's content type

  friend bool operator==(const DataEventAttachment&, const DataEventAttachment&) = default;

  // JSON: "name", "path", "contentType", all required strings.
  static constexpr auto jsonMembers() {
    return std::tuple{util::member("name", &DataEventAttachment::name),
                      util::member("path", &DataEventAttachment::path),
                      util::member("contentType", &DataEventAttachment::contentType)};
  }
};

std::size_t hashValue(const DataEventAttachment& attachment);

}  // namespace ostrevane::data

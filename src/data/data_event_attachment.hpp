#pragma once

#include <cstddef>
#include <string>

namespace ostrevane::data {

// A file attached to an event. The collection run files it under "attachments/" + name.
struct DataEventAttachment {
  std::string name;         // the attachment's name
  std::string path;         // the file on the local file system
  std::string contentType;  // the file's content type

  friend bool operator==(const DataEventAttachment&, const DataEventAttachment&) = default;
};

std::size_t hashValue(const DataEventAttachment& attachment);

}  // namespace ostrevane::data

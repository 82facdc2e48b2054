#pragma once

// Test helper of the bundle assembly and upload tests: a reader of a written bundle and of
// a terminal's lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "data/bundle/bundle_metadata.hpp"
#include "data/bundle/zip_inspection.hpp"
#include "data/data_event.hpp"
#include "util/json_codec.hpp"

namespace ostrevane::cli::testing {

// A bundle archive as read back with libzip.
struct ReadBundle {
  std::vector<ostrevane::testing::ArchiveEntry> entries;
  std::optional<data::BundleMetadata> metadata;
  std::string eventsText;  // the events member's bytes
  std::vector<data::DataEvent> events;

  // The content of the member of `location`, or nullptr.
  const std::string* member(const data::BundleLocation& location) const {
    for (const auto& entry : entries) {
      if (entry.name == location.toString()) {
        return &entry.content;
      }
    }
    return nullptr;
  }
};

// Reads the archive: ".meta" must be the first member; the events member is split at CR LF,
// which must end every line.
inline ReadBundle readBundle(const std::filesystem::path& archive) {
  ReadBundle bundle;
  bundle.entries = ostrevane::testing::readArchive(archive);
  if (bundle.entries.empty() || bundle.entries.front().name != ".meta") {
    ADD_FAILURE() << "the first member of " << archive << " is not .meta";
    return bundle;
  }
  bundle.metadata = util::CoreJson.asA<data::BundleMetadata>(bundle.entries.front().content);
  const std::string* events = bundle.member(bundle.metadata->events);
  if (events == nullptr) {
    ADD_FAILURE() << "no events member in " << archive;
    return bundle;
  }
  bundle.eventsText = *events;
  std::string_view rest = bundle.eventsText;
  while (!rest.empty()) {
    const std::size_t end = rest.find("\r\n");
    if (end == std::string_view::npos) {
      ADD_FAILURE() << "an events line without CR LF: " << rest;
      break;
    }
    const std::string_view line = rest.substr(0, end);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string_view::npos) << line;
    bundle.events.push_back(util::CoreJson.asA<data::DataEvent>(line));
    rest.remove_prefix(end + 2);
  }
  return bundle;
}

// The names of the entries directly in `directory`, sorted.
inline std::vector<std::string> entriesOf(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The lines of a terminal's output, without their line ends.
inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

}  // namespace ostrevane::cli::testing

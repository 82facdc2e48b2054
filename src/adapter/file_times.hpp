#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace ostrevane::adapter {

// Times of a file in milliseconds since the Unix epoch.
struct FileTimes {
  std::int64_t lastModifiedMillis = 0;
  // The birth time, where the file system records one.
  std::optional<std::int64_t> createdMillis{};

  // The creation time, or the last-modification time where there is none (what the usual
  // platforms report as "creation time" in that case).
  std::int64_t creationOrModifiedMillis() const {
    return createdMillis.value_or(lastModifiedMillis);
  }
};

// Reads the times of `path`, following symbolic links. Throws std::system_error when it cannot.
FileTimes readFileTimes(const std::filesystem::path& path);

}  // namespace ostrevane::adapter

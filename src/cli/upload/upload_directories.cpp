/*
 * Takes both directories from the process at the moment of the call and keeps nothing between
 * calls.
 */
#include "cli/upload/upload_directories.hpp"

#include "adapter/temporary_path.hpp"

namespace ostrevane::cli::upload {

UploadDirectories UploadDirectories::ofProcess() {
  return UploadDirectories{std::filesystem::current_path(), adapter::systemTemporaryDirectory()};
}

}  // namespace ostrevane::cli::upload

/*
 * Passes the current directory first and the temporary directory second, both read afresh at each
 * call.
 */
#include "cli/util/upload_directories.hpp"

#include "adapter/temporary_path.hpp"

namespace ostrevane::cli {

UploadDirectories UploadDirectories::ofProcess() {
  return UploadDirectories{std::filesystem::current_path(), adapter::systemTemporaryDirectory()};
}

}  // namespace ostrevane::cli

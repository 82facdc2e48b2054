#pragma once

#include <filesystem>

namespace ostrevane::cli::upload {

// The directories an upload works in: relative file paths of events and the "./build" copy
// are taken from `workingDirectory`; the staging directory and the archive file are made in
// `temporaryDirectory`. Production uses `ofProcess()`; tests pass directories of their own
// instead of changing the process's working directory.
struct UploadDirectories {
  std::filesystem::path workingDirectory;
  std::filesystem::path temporaryDirectory;

  // The current working directory and the system's temporary directory ($TMPDIR, else /tmp).
  static UploadDirectories ofProcess();
};

}  // namespace ostrevane::cli::upload

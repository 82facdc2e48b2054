#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ostrevane::testing {

// Files of /proc that report a size of 0 and still hold text: the kernel's version, the
// processors' description and the status of the process that reads it.
const std::vector<std::filesystem::path>& sizelessProcFiles();

// Fails the test unless `copied` is what a copy of `file` (one of sizelessProcFiles()) holds:
// the text that reading it here gives, but for what changes from one reading or one process to
// the next (the processors' clock rates; of a status, all but its first field, "Name:").
void expectCopyOfProcFile(const std::filesystem::path& file, const std::string& copied);

}  // namespace ostrevane::testing

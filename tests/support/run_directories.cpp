/*
 * Creates, lists and empties the two sibling directories under the TempDir member.
 */
#include "support/run_directories.hpp"

#include <algorithm>

namespace ostrevane::testing {

RunDirectories::RunDirectories() {
  std::filesystem::create_directories(work());
  std::filesystem::create_directories(tmp());
}

std::vector<std::string> RunDirectories::tmpEntries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(tmp())) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives no particular order, so sorting makes comparisons repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

void RunDirectories::clearTmp() const {
  // remove_all deletes the directory itself too, so it is made again.
  std::filesystem::remove_all(tmp());
  std::filesystem::create_directories(tmp());
}

}  // namespace ostrevane::testing

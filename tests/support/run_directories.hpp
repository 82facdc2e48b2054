#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace ostrevane::testing {

// The private working directory and TMPDIR of a test's runs, "work" and "tmp" side by side in
// one TempDir (so both are kept when the test fails). Both exist from the start.
class RunDirectories {
 public:
  RunDirectories();

  std::filesystem::path work() const { return m_root.path() / "work"; }
  std::filesystem::path tmp() const { return m_root.path() / "tmp"; }

  // Writes `content` to `relative` under the working directory (parents created); the full path.
  std::filesystem::path write(const std::filesystem::path& relative,
                              const std::string& content) const {
    return m_root.write(std::filesystem::path("work") / relative, content);
  }

  // The directory that holds both, for the test's own files (such as what a server received).
  const TempDir& root() const { return m_root; }

  // The names of the entries directly in the TMPDIR, sorted: what a run left behind.
  std::vector<std::string> tmpEntries() const;

  // Empties the TMPDIR, between the cases of one test.
  void clearTmp() const;

 private:
  TempDir m_root;
};

}  // namespace ostrevane::testing

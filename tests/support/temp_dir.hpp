#pragma once

#include <filesystem>
#include <string>

namespace ostrevane::testing {

// A fresh directory under the system temporary directory, made with mkdtemp.
// It is removed when the object goes out of scope, unless the current test has
// failed: then it is kept and its path printed, so the failure can be inspected.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return m_path; }

  // Writes `content` to `relative` (parents created) and returns the full path.
  std::filesystem::path write(const std::filesystem::path& relative,
                              const std::string& content) const;

 private:
  std::filesystem::path m_path;
};

// Reads a whole file as bytes; fails the test (returns "") when it cannot.
std::string readFile(const std::filesystem::path& path);

// The path of a file under tests/fixtures.
std::filesystem::path fixture(const std::filesystem::path& relative);

}  // namespace ostrevane::testing

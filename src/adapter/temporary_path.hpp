#pragma once

#include <filesystem>
#include <string_view>

namespace ostrevane::adapter {

// The system's temporary directory: $TMPDIR when it is set and not empty, else "/tmp".
std::filesystem::path systemTemporaryDirectory();

// Owns a temporary file or directory that it created itself, and removes it (a directory with
// everything below it) when destroyed, unless released; a termination signal that ends the
// process removes it too (termination_signals.hpp). The name is chosen and the entry created in
// one step by the system (mkdtemp, mkstemps), so no other process can slip in between.
class TemporaryPath {
 public:
  // Creates a new, empty directory "<parent>/<prefix>XXXXXX" (mode 0700).
  // Throws std::invalid_argument for a prefix holding "/", std::system_error when it fails.
  static TemporaryPath createDirectory(
      std::string_view prefix, const std::filesystem::path& parent = systemTemporaryDirectory());

  // Creates a new, empty file "<parent>/<prefix>XXXXXX<suffix>" (mode 0600).
  // Throws std::invalid_argument for a prefix or suffix holding "/", std::system_error when it
  // fails.
  static TemporaryPath createFile(std::string_view prefix, std::string_view suffix,
                                  const std::filesystem::path& parent = systemTemporaryDirectory());

  TemporaryPath(TemporaryPath&& other) noexcept;
  TemporaryPath& operator=(TemporaryPath&& other) noexcept;
  TemporaryPath(const TemporaryPath&) = delete;
  TemporaryPath& operator=(const TemporaryPath&) = delete;
  ~TemporaryPath();

  // The created entry's path; empty after release() or remove().
  const std::filesystem::path& path() const { return m_path; }

  // Gives up ownership: the entry stays where it is; returns its path.
  std::filesystem::path release() noexcept;

  // Removes the entry now (a missing entry counts as removed). Throws std::system_error when it
  // cannot be removed; ownership is given up either way.
  void remove();

 private:
  explicit TemporaryPath(std::filesystem::path path) : m_path(std::move(path)) {}

  std::filesystem::path m_path;
};

}  // namespace ostrevane::adapter

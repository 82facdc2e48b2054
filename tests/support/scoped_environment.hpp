#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ostrevane::testing {

// Sets one variable of this process's environment for a scope, or removes it when `value` is
// nullopt, and puts back what was there before when the scope ends.
class ScopedVariable {
 public:
  ScopedVariable(std::string name, const std::optional<std::string>& value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::string m_name;
  std::optional<std::string> m_old;
};

// Makes `directory` this process's current directory for a scope and goes back to the one
// before when the scope ends.
class ScopedCurrentDirectory {
 public:
  explicit ScopedCurrentDirectory(const std::filesystem::path& directory);
  ~ScopedCurrentDirectory();
  ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
  ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

 private:
  std::filesystem::path m_previous;
};

}  // namespace ostrevane::testing

#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrevane::cli::env {

// The run's snapshot of the process environment, taken once at start-up and never updated.
// Code reads variables only through it (never getenv), so tests can hand in any environment.
class Environment {
 public:
  using Entries = std::vector<std::pair<std::string, std::string>>;

  Environment() = default;
  // `entries` in process order, names exactly as the process has them.
  explicit Environment(Entries entries);

  // The snapshot of `environ`-style "NAME=value" strings (null-terminated array).
  static Environment fromProcess(const char* const* environ);

  // The read rule of every variable accessor: absent when no variable has the normalised
  // name; otherwise the text before the first "," with white space trimmed at both ends.
  // A variable set to the empty text reads as "".
  std::optional<std::string> read(std::string_view name) const;

  // The variables with their names exactly as written (templates match names exactly).
  const Entries& entries() const { return m_entries; }

  // A name as the snapshot stores it: "_" and "." become "-", ASCII letters lower case.
  static std::string normalise(std::string_view name);

 private:
  Entries m_entries;
  // Normalised name to value; of two names that normalise alike, the first one counts.
  std::map<std::string, std::string, std::less<>> m_normalised;
};

}  // namespace ostrevane::cli::env

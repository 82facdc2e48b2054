/*
 * Holds a set of environment variables and looks them up by a normalised name, applied both when
 * storing and when reading, so spellings that differ in case or separator meet.
 */
#include "cli/env/environment.hpp"

#include <cstring>

#include "text/ascii.hpp"
#include "text/whitespace.hpp"

namespace ostrevane::cli::env {

Environment::Environment(Entries entries) : m_entries(std::move(entries)) {
  // Walks the member, since the parameter has been moved from.
  for (const auto& [name, value] : m_entries) {
    m_normalised.emplace(normalise(name), value);
  }
}

Environment Environment::fromProcess(const char* const* environ) {
  Entries entries;
  for (const char* const* entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    // Splits at the first equals sign only: "A=b=c" gives the name "A" and the value "b=c".
    std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
      continue;
    }
    entries.emplace_back(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
  }
  return Environment(std::move(entries));
}

std::string Environment::normalise(std::string_view name) {
  std::string normalised = text::asciiLower(name);
  for (char& c : normalised) {
    if (c == '_' || c == '.') {
      c = '-';
    }
  }
  return normalised;
}

std::optional<std::string> Environment::read(std::string_view name) const {
  auto found = m_normalised.find(normalise(name));
  if (found == m_normalised.end()) {
    return std::nullopt;
  }
  std::string_view value = found->second;
  // Keeps the text before the first comma: " x , y" gives "x". Without a comma the whole value is
  // used, and "," gives an empty string, not an absent one.
  return std::string(text::trim(value.substr(0, value.find(','))));
}

}  // namespace ostrevane::cli::env

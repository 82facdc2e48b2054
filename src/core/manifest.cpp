#include "core/manifest.hpp"

#include <map>
#include <vector>

#include "core/built_in_resources.hpp"
#include "text/ascii.hpp"
#include "text/lines.hpp"

namespace ostrevane::core {

namespace {

// Attribute names are letters, digits, "-" and "_", 1 to 70 of them.
bool isValidName(std::string_view name) {
  if (name.empty() || name.size() > 70) {
    return false;
  }
  for (const char c : name) {
    if (!text::isAsciiAlphanumeric(c) && c != '-' && c != '_') {
      return false;
    }
  }
  return true;
}

// A manifest's lines: every line must end with LF, CR or CR LF (a last line without
// one is malformed, as in the JAR manifest format). Absent when malformed.
std::optional<std::vector<std::string_view>> readLines(std::string_view text) {
  if (!text.empty() && text.back() != '\n' && text.back() != '\r') {
    return std::nullopt;
  }
  return text::splitLines(text);
}

using Section = std::map<std::string, std::string>;  // lower-cased name -> value

// Parses every section (so a malformed later section fails the whole manifest) and
// returns the main one; a later attribute of the same name replaces an earlier one.
std::optional<Section> parseMainSection(std::string_view text) {
  const auto lines = readLines(text);
  if (!lines) {
    return std::nullopt;
  }
  Section main;
  Section other;
  bool inMain = true;
  bool sectionStart = false;  // the next attribute line opens a named section
  std::string* lastValue = nullptr;
  for (const std::string_view line : *lines) {
    if (line.empty()) {
      inMain = false;
      sectionStart = true;
      lastValue = nullptr;
      continue;
    }
    if (line.front() == ' ') {
      if (lastValue == nullptr) {
        return std::nullopt;  // a continuation line with nothing to continue
      }
      lastValue->append(line.substr(1));
      continue;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon + 1 >= line.size() || line[colon + 1] != ' ') {
      return std::nullopt;
    }
    const std::string_view name = line.substr(0, colon);
    if (!isValidName(name)) {
      return std::nullopt;
    }
    if (sectionStart && text::asciiLower(name) != "name") {
      return std::nullopt;  // every section after the main one starts with "Name: "
    }
    if (sectionStart) {
      other.clear();
    }
    sectionStart = false;
    Section& section = inMain ? main : other;
    std::string& value = section[text::asciiLower(name)];
    value.assign(line.substr(colon + 2));
    lastValue = &value;
  }
  return main;
}

}  // namespace

std::optional<std::string> Manifest::manifestAttribute(std::string_view name) {
  return mainAttribute(builtInResource(kManifestResourceName), name);
}

std::optional<std::string> Manifest::mainAttribute(std::optional<std::string_view> manifestText,
                                                   std::string_view name) {
  if (!manifestText || !isValidName(name)) {
    return std::nullopt;
  }
  const auto main = parseMainSection(*manifestText);
  if (!main) {
    return std::nullopt;
  }
  const auto found = main->find(text::asciiLower(name));
  if (found == main->end()) {
    return std::nullopt;
  }
  return found->second;
}

}  // namespace ostrevane::core

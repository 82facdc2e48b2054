/*
 * Derives module ids from workflow paths or plain names and supplies the factory that checks them.
 * Input without the workflows prefix is only trimmed, so "build.yml" keeps its extension; a
 * workflow path passes through prefix removal, a trim and extension removal first.
 */
#include "port/module_id.hpp"

#include "text/ascii.hpp"
#include "text/whitespace.hpp"

namespace ostrevane::port {

namespace {

constexpr std::string_view kWorkflowsPrefix = ".github/workflows/";

// `part` must not be empty, or the search would stop advancing. Text joined by a removal is not
// searched again: "aabb" without "ab" gives "ab".
std::string removeAll(std::string_view text, std::string_view part) {
  std::string out;
  std::size_t pos = 0;
  for (std::size_t found; (found = text.find(part, pos)) != std::string_view::npos;
       pos = found + part.size()) {
    out.append(text, pos, found - pos);
  }
  out.append(text.substr(pos));
  return out;
}

// `pos` may not exceed the text's size, since the unsigned subtraction would wrap, and `lower`
// must already be lower-case.
bool startsWithIgnoringAsciiCase(std::string_view text, std::size_t pos, std::string_view lower) {
  if (text.size() - pos < lower.size()) return false;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    if (text::asciiLower(text[pos + i]) != lower[i]) return false;
  }
  return true;
}

// Removes every ".yaml" and ".yml", ignoring ASCII case, in one pass from the left.
std::string removeYamlExtensions(std::string_view text) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == '.') {
      if (startsWithIgnoringAsciiCase(text, pos + 1, "yaml")) {
        pos += 5;
        continue;
      }
      if (startsWithIgnoringAsciiCase(text, pos + 1, "yml")) {
        pos += 4;
        continue;
      }
    }
    out += text[pos++];
  }
  return out;
}

}  // namespace

const ValueFactory<ModuleId>& ModuleId::factory() {
  static const auto kFactory = nonEmptyTextFactory<ModuleId>("ostrevane.port.ModuleId");
  return kFactory;
}

ModuleId ModuleId::moduleIdFrom(std::string_view input) {
  if (text::isBlank(input)) {
    return of("-");
  }
  const std::string_view trimmed = text::trim(input);
  if (!trimmed.starts_with(kWorkflowsPrefix)) {
    return of(std::string(trimmed));
  }
  // ".github/workflows/Build.YML" becomes "Build.YML" here and "Build" after the next step.
  const std::string withoutPrefix = removeAll(trimmed, kWorkflowsPrefix);
  return of(removeYamlExtensions(text::trim(withoutPrefix)));
}

}  // namespace ostrevane::port

#include "core/mime_types.hpp"

#include <array>
#include <vector>

#include "core/built_in_resources.hpp"
#include "text/ascii.hpp"
#include "text/lines.hpp"
#include "text/whitespace.hpp"

namespace ostrevane::core {

namespace {

// Locale-independent lower-casing for table keys and looked-up extensions. Every key of
// the built-in table is ASCII, and the only character outside ASCII whose lower case is
// pure ASCII is KELVIN SIGN (U+212A, lower case "k"); so mapping A..Z and U+212A is
// exact for every lookup, and any other non-ASCII character simply finds no key.
std::string lowerForTable(std::string_view text) {
  static constexpr std::string_view kKelvinSign = "\xE2\x84\xAA";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == kKelvinSign[0] && text.substr(i, kKelvinSign.size()) == kKelvinSign) {
      out.push_back('k');
      i += kKelvinSign.size() - 1;
    } else {
      out.push_back(text::asciiLower(text[i]));
    }
  }
  return out;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == separator) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// True when the name, lower-cased and trimmed, is wholly matched by
// ".*\.(oas|openapi)\.(json|ya?ml)$": the suffix decides, and ".*" matches no line
// terminator (LF, CR, U+0085, U+2028, U+2029), so one anywhere before it means no match.
bool isOpenApiDocument(std::string_view name) {
  static constexpr std::array<std::string_view, 6> kSuffixes = {
      ".oas.json", ".oas.yaml", ".oas.yml", ".openapi.json", ".openapi.yaml", ".openapi.yml"};
  const std::string lowered = lowerForTable(text::trim(name));
  for (const std::string_view suffix : kSuffixes) {
    if (lowered.size() < suffix.size() ||
        std::string_view(lowered).substr(lowered.size() - suffix.size()) != suffix) {
      continue;
    }
    const std::string_view prefix =
        std::string_view(lowered).substr(0, lowered.size() - suffix.size());
    return !text::holdsLineTerminator(prefix);
  }
  return false;
}

}  // namespace

const MimeTypes& MimeTypes::standardTypes() {
  // A function-local static is initialised under the compiler's lock; when loading
  // throws, the static stays uninitialised and the next call loads again.
  static const MimeTypes instance(loadStandard());
  return instance;
}

MimeTypes::ExtensionMap MimeTypes::loadStandard() {
  return load(builtInResource(kMimeTypesResourceName));
}

MimeTypes::ExtensionMap MimeTypes::load(std::optional<std::string_view> text) {
  if (!text) {
    throw MimeTypesError("");
  }
  ExtensionMap extensions;
  for (const std::string_view line : text::splitLines(*text)) {
    std::vector<std::string_view> parts;
    for (const std::string_view part : split(line, '\t')) {
      const std::string_view trimmed = text::trim(part);
      if (!trimmed.empty()) {
        parts.push_back(trimmed);
      }
    }
    if (parts.size() != 2) {
      throw MimeTypesError("mime.types file is malformed [" + std::string(line) + "]");
    }
    const std::string mediaType(parts[0]);
    for (const std::string_view extension : split(parts[1], ' ')) {
      extensions.insert_or_assign(lowerForTable(text::trim(extension)), mediaType);
    }
  }
  return extensions;
}

std::string MimeTypes::forFile(std::string_view name) const {
  if (isOpenApiDocument(name)) {
    return std::string(kOpenApiSpec);
  }
  // The extension comes from the name as given: neither trimmed nor lower-cased first.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    return std::string(kOctetStream);
  }
  const auto found = m_extensions.find(lowerForTable(name.substr(dot + 1)));
  return found == m_extensions.end() ? std::string(kOctetStream) : found->second;
}

}  // namespace ostrevane::core

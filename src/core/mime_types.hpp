#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ostrevane::core {

// The built-in content-type table could not be read: its resource is missing (an error
// without a message) or a line is malformed ("mime.types file is malformed [<line>]").
class MimeTypesError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Content type of a file by its name, from the built-in "/mime.types" table.
class MimeTypes {
 public:
  // Extension (lower-cased, without its dot) to media type (as written in the table).
  using ExtensionMap = std::unordered_map<std::string, std::string>;

  static constexpr std::string_view kOctetStream = "application/octet-stream";
  static constexpr std::string_view kOpenApiSpec = "application/vnd.openapi.spec";

  explicit MimeTypes(ExtensionMap extensions) : m_extensions(std::move(extensions)) {}

  // The shared table, built by loadStandard on first use; creation is serialised, so
  // concurrent first callers wait and receive the same instance. A failed creation is
  // not retained: the error reaches the caller and the next call tries again.
  static const MimeTypes& standardTypes();

  // The extension map read from the built-in resource "/mime.types"; throws MimeTypesError.
  static ExtensionMap loadStandard();

  // The extension map read from a mime.types text; absent text stands for a missing
  // resource. Throws MimeTypesError.
  static ExtensionMap load(std::optional<std::string_view> text);

  // The content type for a file's own name (the last segment of a path): OpenAPI
  // documents (*.oas.json, *.openapi.yaml, ...) first, then the table by the text after
  // the last ".", else "application/octet-stream". Never fails.
  std::string forFile(std::string_view name) const;

  const ExtensionMap& extensions() const noexcept { return m_extensions; }

 private:
  ExtensionMap m_extensions;
};

}  // namespace ostrevane::core

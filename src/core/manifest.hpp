#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ostrevane::core {

// The program's built-in manifest "/META-INF/MANIFEST.MF": lines "Name: value" in
// sections separated by empty lines, the first being the main section. Its "Version"
// attribute is the version text.
class Manifest {
 public:
  // The value of the built-in manifest's main attribute `name` (matched without regard
  // to ASCII case), or absent. Every failure gives absent; the resource is read afresh
  // on every call.
  static std::optional<std::string> manifestAttribute(std::string_view name);

  // The same over a manifest text; absent text stands for a missing resource.
  static std::optional<std::string> mainAttribute(std::optional<std::string_view> manifestText,
                                                  std::string_view name);
};

}  // namespace ostrevane::core

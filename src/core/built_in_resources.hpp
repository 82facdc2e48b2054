#pragma once

#include <optional>
#include <string_view>

namespace ostrevane::core {

inline constexpr std::string_view kMimeTypesResourceName = "/mime.types";
inline constexpr std::string_view kManifestResourceName = "/META-INF/MANIFEST.MF";

// The bytes of a resource built into the program, found by its name; absent for a name
// that the program does not carry. The bytes live for the whole process.
std::optional<std::string_view> builtInResource(std::string_view name) noexcept;

}  // namespace ostrevane::core

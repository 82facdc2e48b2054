#pragma once

#include <array>
#include <string_view>

namespace ostrevane::cli::env {

// The collection kinds; a constant's text is its name as written.
enum class CollectionType { all, none, junit, dart, events, files, githubAction };

// The constants in declaration order (all, none, junit, dart, events, files, githubAction).
inline constexpr std::array<CollectionType, 7> kCollectionTypes = {
    CollectionType::all,         CollectionType::none,   CollectionType::junit,
    CollectionType::dart,        CollectionType::events, CollectionType::files,
    CollectionType::githubAction};

constexpr std::string_view name(CollectionType type) noexcept {
  constexpr std::array<std::string_view, 7> kNames = {"all",    "none",  "junit",       "dart",
                                                      "events", "files", "githubAction"};
  return kNames[static_cast<std::size_t>(type)];
}

}  // namespace ostrevane::cli::env

#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace ostrevane::port {

// Who submits a run; a constant's text is its name.
enum class SubmitterType { user, system };

// The constants in declaration order.
inline constexpr std::array<SubmitterType, 2> kSubmitterTypes = {SubmitterType::user,
                                                                 SubmitterType::system};

constexpr std::string_view name(SubmitterType type) noexcept {
  return type == SubmitterType::user ? "user" : "system";
}

// The constant whose name is exactly `text` (case-sensitive), if any.
constexpr std::optional<SubmitterType> submitterTypeNamed(std::string_view text) noexcept {
  for (SubmitterType type : kSubmitterTypes) {
    if (name(type) == text) return type;
  }
  return std::nullopt;
}

}  // namespace ostrevane::port

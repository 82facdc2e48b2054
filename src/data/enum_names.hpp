#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "util/json_enum.hpp"

namespace ostrevane::data {

// Names of an enumeration whose constants are written and read by their exact names.
// Specialise with `kQualifiedName` (used in read errors) and `kNames` (declaration order;
// the enumeration's underlying values are 0, 1, … in that order).
template <class E>
struct EnumNames;

template <class E>
constexpr std::string_view nameOf(E value) {
  return EnumNames<E>::kNames[static_cast<std::size_t>(value)];
}

// The constant whose name is exactly `text` (case-sensitive), or nothing.
template <class E>
constexpr std::optional<E> enumByName(std::string_view text) {
  const auto& names = EnumNames<E>::kNames;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == text) {
      return static_cast<E>(i);
    }
  }
  return std::nullopt;
}

// Every constant in declaration order.
template <class E>
constexpr auto enumValues() {
  std::array<E, EnumNames<E>::kNames.size()> values{};
  for (std::size_t i = 0; i < values.size(); ++i) {
    values[i] = static_cast<E>(i);
  }
  return values;
}

// The JSON constants of an enumeration with EnumNames, for its `jsonConstants` function:
//   constexpr auto jsonConstants(MyEnum) { return jsonConstantsOf<MyEnum>(); }
template <class E>
constexpr auto jsonConstantsOf() {
  util::JsonConstants<E, EnumNames<E>::kNames.size()> result{};
  result.values = enumValues<E>();
  result.names = EnumNames<E>::kNames;
  return result;
}

}  // namespace ostrevane::data

#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "port/commit_sha.hpp"
#include "port/uri.hpp"
#include "util/instant.hpp"
#include "util/json_enum.hpp"
#include "util/json_record.hpp"

// What the GitHub reply records share: each is an aggregate with public fields named like
// their JSON keys, a `kName`, and its members declared once in `jsonMembers()`, from which
// the reader (util::JsonAdapter), the text form and the hash are made.
namespace ostrevane::cli::github {

template <class T>
concept GitHubModel = util::JsonRecord<T> && requires {
  { T::kName } -> std::convertible_to<std::string_view>;
};

namespace detail {

template <class T>
struct IsVector : std::false_type {};
template <class X>
struct IsVector<std::vector<X>> : std::true_type {};

template <class T>
void appendFieldText(std::string& out, const T& value) {
  if constexpr (std::same_as<T, std::string>) {
    out += value;
  } else if constexpr (std::same_as<T, std::int32_t> || std::same_as<T, std::int64_t>) {
    out += std::to_string(value);
  } else if constexpr (std::same_as<T, port::Uri> || std::same_as<T, util::Instant> ||
                       std::same_as<T, port::CommitSHA>) {
    out += value.toString();
  } else if constexpr (util::JsonEnumeration<T>) {
    const auto& table = util::JsonEnumAdapter<T>::table();
    for (std::size_t i = 0; i < table.values.size(); ++i) {
      if (table.values[i] == value) {
        out += table.names[i];
      }
    }
  } else if constexpr (util::detail::IsOptional<T>::value) {
    if (value) {
      appendFieldText(out, *value);
    } else {
      out += "null";
    }
  } else if constexpr (IsVector<T>::value) {
    out += '[';
    bool first = true;
    for (const auto& element : value) {
      if (!first) {
        out += ", ";
      }
      first = false;
      appendFieldText(out, element);
    }
    out += ']';
  } else {
    out += value.toString();
  }
}

}  // namespace detail

// "Name(a=1, b=null, c=[x, y])": the record's name, then every field as name=value in
// declaration order; an absent value shows as null.
template <GitHubModel T>
std::string modelText(const T& record) {
  std::string out(T::kName);
  out += '(';
  bool first = true;
  std::apply(
      [&](const auto&... member) {
        (
            [&] {
              if (!first) {
                out += ", ";
              }
              first = false;
              out += member.name;
              out += '=';
              detail::appendFieldText(out, member.get(record));
            }(),
            ...);
      },
      util::JsonRecordAdapter<T>::members());
  out += ')';
  return out;
}

}  // namespace ostrevane::cli::github

// Over all fields, through the text form (equal records have equal texts).
template <ostrevane::cli::github::GitHubModel T>
struct std::hash<T> {
  std::size_t operator()(const T& record) const {
    return std::hash<std::string>{}(ostrevane::cli::github::modelText(record));
  }
};

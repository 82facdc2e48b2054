#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "util/json_adapter.hpp"

// Generated enumeration adapters. An enumeration declares its constants' JSON names once,
// in declaration order, by a function next to it (found by argument-dependent lookup):
//
//   enum class DataEventStatus { running, successful, ... };
//   constexpr auto jsonConstants(DataEventStatus) {
//     using enum DataEventStatus;
//     return util::constants<DataEventStatus>({{running, "running"}, {successful, "successful"}});
//   }
//
// Reading: a JSON string equal to a name (exactly, with regard to case) gives its constant;
// any other string or number fails with "Expected one of [running, successful] but was
// done at path $.status" (the path taken after the text was read); any other token fails
// with the reader's type error. Writing: the constant's name as a JSON string.
namespace ostrevane::util {

template <class E, std::size_t N>
struct JsonConstants {
  std::array<E, N> values;
  std::array<std::string_view, N> names;
};

template <class E, std::size_t N>
constexpr JsonConstants<E, N> constants(const std::pair<E, std::string_view> (&list)[N]) {
  JsonConstants<E, N> result{};
  for (std::size_t i = 0; i < N; ++i) {
    result.values[i] = list[i].first;
    result.names[i] = list[i].second;
  }
  return result;
}

template <class E>
concept JsonEnumeration = std::is_enum_v<E> && requires(E e) {
  jsonConstants(e);
};

template <JsonEnumeration E>
struct JsonEnumAdapter {
  static const auto& table() {
    static const auto kTable = jsonConstants(E{});
    return kTable;
  }

  // "[a, b, c]", the names in declaration order.
  static const std::string& namesText() {
    static const std::string kText = [] {
      std::string text = "[";
      for (std::size_t i = 0; i < table().names.size(); ++i) {
        if (i > 0) {
          text += ", ";
        }
        text += table().names[i];
      }
      return text + "]";
    }();
    return kText;
  }

  static E read(JsonReader& reader) {
    const int index = reader.selectString(table().names);
    if (index >= 0) {
      return table().values[static_cast<std::size_t>(index)];
    }
    const std::string text = reader.nextString();
    throw JsonDataException("Expected one of " + namesText() + " but was " + text + " at path " +
                            reader.path());
  }

  static void write(JsonWriter& writer, E value) {
    for (std::size_t i = 0; i < table().values.size(); ++i) {
      if (table().values[i] == value) {
        writer.value(table().names[i]);
        return;
      }
    }
    throw std::logic_error("JSON: a constant without a declared name");
  }
};

template <JsonEnumeration E>
struct JsonAdapter<E> : JsonEnumAdapter<E> {};

}  // namespace ostrevane::util

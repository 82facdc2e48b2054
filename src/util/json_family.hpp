#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "util/json_adapter.hpp"
#include "util/json_record.hpp"

// Generated adapters of families whose member is chosen by a label member. The family is a
// std::variant of record types; it declares the label member and one label per subtype, in
// declaration order, by a function next to it (found by argument-dependent lookup):
//
//   using DartTestEvent = std::variant<StartEvent, DoneEvent, ...>;
//   constexpr auto jsonFamily(util::JsonTag<DartTestEvent>) {
//     return util::family("type", util::label<StartEvent>("start"), ...);
//   }
//
// Reading: a look-ahead over the object finds the first member with the label's name
// (members before it are skipped with their values, so a label inside a nested value is
// never seen); none fails with "Missing label for type"; a label that names no subtype
// fails with "Expected one of [start, done] for key 'type' but found Start" (a number
// gives its literal text; another token fails with the reader's type error). Then the
// subtype's record adapter reads the whole object. Writing: the label member first, then
// the subtype's members.
namespace ostrevane::util {

template <class S>
struct JsonLabel {
  using Type = S;
  std::string_view label;
};

template <class S>
constexpr JsonLabel<S> label(std::string_view text) {
  return {text};
}

template <class... S>
struct JsonFamily {
  std::string_view key;
  std::tuple<JsonLabel<S>...> labels;
};

template <class... S>
constexpr JsonFamily<S...> family(std::string_view key, JsonLabel<S>... labels) {
  return {key, {labels...}};
}

template <class T>
concept JsonLabelledFamily = requires {
  jsonFamily(JsonTag<T>{});
};

template <JsonLabelledFamily T>
struct JsonFamilyAdapter {
  using Family = std::remove_cvref_t<decltype(jsonFamily(JsonTag<T>{}))>;
  static constexpr std::size_t kCount = std::tuple_size_v<decltype(Family::labels)>;

  static const Family& family() {
    static const Family kFamily = jsonFamily(JsonTag<T>{});
    return kFamily;
  }

  static const std::array<std::string_view, kCount>& labels() {
    static const std::array<std::string_view, kCount> kLabels = std::apply(
        [](const auto&... l) { return std::array<std::string_view, kCount>{l.label...}; },
        family().labels);
    return kLabels;
  }

  static T read(JsonReader& reader) {
    const int index = labelIndex(reader.peekJson());
    return readSubtype(reader, static_cast<std::size_t>(index), std::make_index_sequence<kCount>{});
  }

  static void write(JsonWriter& writer, const T& value) {
    std::visit(
        [&](const auto& subtype) {
          using S = std::remove_cvref_t<decltype(subtype)>;
          writer.beginObject();
          writer.name(family().key);
          writer.value(labelOf<S>(std::make_index_sequence<kCount>{}));
          JsonRecordAdapter<S>::writeMembers(writer, subtype);
          writer.endObject();
        },
        value);
  }

 private:
  static int labelIndex(JsonReader lookAhead) {
    lookAhead.beginObject();
    while (lookAhead.hasNext()) {
      if (lookAhead.nextName() != family().key) {
        lookAhead.skipValue();
        continue;
      }
      const int index = lookAhead.selectString(labels());
      if (index >= 0) {
        return index;
      }
      std::string text = "Expected one of [";
      for (std::size_t i = 0; i < kCount; ++i) {
        if (i > 0) {
          text += ", ";
        }
        text += labels()[i];
      }
      text += "] for key '";
      text += family().key;
      text += "' but found ";
      text += lookAhead.nextString();
      throw JsonDataException(text);
    }
    throw JsonDataException("Missing label for " + std::string(family().key));
  }

  template <std::size_t... I>
  static T readSubtype(JsonReader& reader, std::size_t index, std::index_sequence<I...>) {
    using Reader = T (*)(JsonReader&);
    static constexpr Reader kReaders[] = {&readAs<I>...};
    return kReaders[index](reader);
  }

  template <std::size_t I>
  static T readAs(JsonReader& reader) {
    using S = typename std::tuple_element_t<I, decltype(Family::labels)>::Type;
    return T(std::in_place_type<S>, JsonAdapter<S>::read(reader));
  }

  template <class S, std::size_t... I>
  static std::string_view labelOf(std::index_sequence<I...>) {
    std::string_view found;
    static_cast<void>(
        ((std::is_same_v<S, typename std::tuple_element_t<I, decltype(Family::labels)>::Type>
              ? (found = std::get<I>(family().labels).label, true)
              : false) ||
         ...));
    return found;
  }
};

template <JsonLabelledFamily T>
struct JsonAdapter<T> : JsonFamilyAdapter<T> {};

}  // namespace ostrevane::util

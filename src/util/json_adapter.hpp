#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "util/json_exception.hpp"
#include "util/json_reader.hpp"
#include "util/json_value.hpp"
#include "util/json_writer.hpp"

// How a type is read from and written to JSON.
//
// Every type that the codecs handle has exactly one adapter, found at compile time as
// `JsonAdapter<T>`; this stands in for a registry that is searched by type at run time, so
// a type without an adapter is a compile error rather than a failed lookup. An adapter is
//
//   template <> struct ostrevane::util::JsonAdapter<Money> {
//     static Money read(JsonReader& reader);                // the next token is not null
//     static void write(JsonWriter& writer, const Money& value);
//   };
//
// and is null-safe through `readNullable` and `writeValue`: a JSON null reads as no value
// and no value writes a null. Records, enumerations and label-chosen families do not write
// adapters: they declare their members or constants (util/json_record.hpp,
// util/json_enum.hpp, util/json_family.hpp) and the generated adapters below apply the
// common rules. Built in: std::string, bool, std::int32_t, std::int64_t, double, the tree
// types (the generic value adapter), std::vector of any adaptable type, and maps with
// std::string keys.
namespace ostrevane::util {

// Names a type in the hooks that are found by argument-dependent lookup.
template <class T>
struct JsonTag {
  using type = T;
};

// The adapter table a type belongs to: the core table serves both codecs, the CLI table only
// `OstrevaneCliJson`. A type joins the CLI table by a function next to it, found by
// argument-dependent lookup:
//   constexpr util::JsonTable jsonTable(const OstrevaneConfig*) { return util::JsonTable::Cli; }
enum class JsonTable { Core, Cli };

template <class T>
struct JsonAdapter;

template <class T>
concept JsonAdaptable = requires(JsonReader& reader, JsonWriter& writer, const T& value) {
  { JsonAdapter<T>::read(reader) } -> std::convertible_to<T>;
  JsonAdapter<T>::write(writer, value);
};

// Text, integers, floating-point numbers and booleans: the member types that records read
// directly, for which a JSON null leaves the member as it was.
template <class T>
concept JsonPlain = std::same_as<T, std::string> || std::same_as<T, bool> ||
    std::same_as<T, std::int32_t> || std::same_as<T, std::int64_t> || std::same_as<T, double>;

template <class T>
constexpr JsonTable jsonTableOf() {
  if constexpr (requires { jsonTable(static_cast<const T*>(nullptr)); }) {
    return jsonTable(static_cast<const T*>(nullptr));
  } else {
    return JsonTable::Core;
  }
}

// One value of type T, or no value for a JSON null.
template <class T>
std::optional<T> readNullable(JsonReader& reader) {
  static_assert(JsonAdaptable<T>,
                "no JSON adapter for this type: declare jsonMembers(), jsonConstants() or "
                "jsonFamily(), or specialise util::JsonAdapter");
  if (reader.peek() == JsonToken::Null) {
    reader.nextNull();
    return std::nullopt;
  }
  return JsonAdapter<T>::read(reader);
}

template <class T>
void writeValue(JsonWriter& writer, const T& value) {
  static_assert(JsonAdaptable<T>,
                "no JSON adapter for this type: declare jsonMembers(), jsonConstants() or "
                "jsonFamily(), or specialise util::JsonAdapter");
  JsonAdapter<T>::write(writer, value);
}

template <class T>
void writeValue(JsonWriter& writer, const std::optional<T>& value) {
  if (value) {
    writeValue(writer, *value);
  } else {
    writer.nullValue();
  }
}

// The generic values: objects keep the order of the text, numbers read as doubles (1 reads
// as 1.0), and a name that occurs twice in one object fails with the repeated-key message
// (unless its first value was null, which the second then replaces).
JsonValue readGenericValue(JsonReader& reader);
JsonObject readGenericObject(JsonReader& reader);
JsonArray readGenericArray(JsonReader& reader);

// "Map key '<key>' has multiple values at path <path>: <first> and <second>".
[[noreturn]] void throwRepeatedKey(const JsonReader& reader, std::string_view key,
                                   std::string_view first, std::string_view second);

template <>
struct JsonAdapter<std::string> {
  static std::string read(JsonReader& reader) { return reader.nextString(); }
  static void write(JsonWriter& writer, const std::string& value) { writer.value(value); }
};

template <>
struct JsonAdapter<bool> {
  static bool read(JsonReader& reader) { return reader.nextBoolean(); }
  static void write(JsonWriter& writer, bool value) { writer.value(value); }
};

template <>
struct JsonAdapter<std::int32_t> {
  static std::int32_t read(JsonReader& reader) { return reader.nextInt(); }
  static void write(JsonWriter& writer, std::int32_t value) { writer.value(value); }
};

template <>
struct JsonAdapter<std::int64_t> {
  static std::int64_t read(JsonReader& reader) { return reader.nextLong(); }
  static void write(JsonWriter& writer, std::int64_t value) { writer.value(value); }
};

template <>
struct JsonAdapter<double> {
  static double read(JsonReader& reader) { return reader.nextDouble(); }
  static void write(JsonWriter& writer, double value) { writer.value(value); }
};

template <>
struct JsonAdapter<JsonValue> {
  static JsonValue read(JsonReader& reader) { return readGenericValue(reader); }
  static void write(JsonWriter& writer, const JsonValue& value) { writer.jsonValue(value); }
};

template <>
struct JsonAdapter<JsonObject> {
  static JsonObject read(JsonReader& reader) { return readGenericObject(reader); }
  static void write(JsonWriter& writer, const JsonObject& value) { writer.jsonValue(value); }
};

template <>
struct JsonAdapter<JsonArray> {
  static JsonArray read(JsonReader& reader) { return readGenericArray(reader); }
  static void write(JsonWriter& writer, const JsonArray& value) { writer.jsonValue(value); }
};

// A list: a JSON array read and written element by element. A null element is left out
// (a null inside a list of records would otherwise leave a hole that no caller expects).
template <class X>
struct JsonAdapter<std::vector<X>> {
  static std::vector<X> read(JsonReader& reader) {
    std::vector<X> list;
    reader.beginArray();
    while (reader.hasNext()) {
      if (auto element = readNullable<X>(reader)) {
        list.push_back(std::move(*element));
      }
    }
    reader.endArray();
    return list;
  }
  static void write(JsonWriter& writer, const std::vector<X>& list) {
    writer.beginArray();
    for (const auto& element : list) {
      writeValue(writer, element);
    }
    writer.endArray();
  }
};

template <class M>
concept JsonStringKeyedMap = requires(M& map, const M& constMap, std::string key,
                                      typename M::mapped_type value) {
  requires std::same_as<typename M::key_type, std::string>;
  map.emplace(std::move(key), std::move(value));
  constMap.find(key) != constMap.end();
  constMap.begin()->first;
  constMap.begin()->second;
};

namespace detail {

// How a map value appears in the repeated-key message.
template <class V>
std::string mapValueText(const V& value) {
  if constexpr (std::same_as<V, std::string>) {
    return value;
  } else if constexpr (std::same_as<V, JsonValue>) {
    return displayText(value);
  } else {
    JsonWriter writer;
    writeValue(writer, value);
    return displayText(writer.take());
  }
}

}  // namespace detail

// Reads a JSON object into a map with text keys, for map types of any shape: `find(key)`
// gives a pointer to the value held under a key (or null) and `put(key, value)` adds an
// entry. Each value is read by V's adapter; a key given twice fails with the repeated-key
// message; a key whose value is null is left out.
template <class V, class Find, class Put>
void readJsonMap(JsonReader& reader, Find&& find, Put&& put) {
  reader.beginObject();
  while (reader.hasNext()) {
    std::string key(reader.nextName());
    std::optional<V> value = readNullable<V>(reader);
    if (const V* existing = find(std::as_const(key))) {
      throwRepeatedKey(reader, key, detail::mapValueText(*existing),
                       value ? detail::mapValueText(*value) : std::string("null"));
    }
    if (value) {
      put(std::move(key), std::move(*value));
    }
  }
  reader.endObject();
}

// A standard map with text keys (std::map, std::unordered_map): a JSON object read by
// readJsonMap, entries written in the map's iteration order.
template <JsonStringKeyedMap M>
requires(!std::same_as<M, JsonObject>) struct JsonAdapter<M> {
  using V = typename M::mapped_type;
  static M read(JsonReader& reader) {
    M map;
    readJsonMap<V>(
        reader,
        [&](const std::string& key) -> const V* {
          const auto found = map.find(key);
          return found == map.end() ? nullptr : &found->second;
        },
        [&](std::string key, V value) { map.emplace(std::move(key), std::move(value)); });
    return map;
  }
  static void write(JsonWriter& writer, const M& map) {
    writer.beginObject();
    for (const auto& entry : map) {
      writer.name(entry.first);
      writeValue(writer, entry.second);
    }
    writer.endObject();
  }
};

}  // namespace ostrevane::util

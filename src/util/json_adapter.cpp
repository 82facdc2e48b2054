/*
 * Reads JSON of any shape into the generic tree. readGenericValue chooses by the next token and
 * hands objects and arrays to their own readers, which call it back for each member or element, so
 * the recursion follows the nesting of the text. The object reader also compares each name with
 * the earlier ones and reports a repeat together with both values.
 */
#include "util/json_adapter.hpp"

#include <unordered_map>

namespace ostrevane::util {

namespace {

// Objects this large find repeated names through a hash index instead of a scan.
constexpr std::size_t kIndexFrom = 16;

}  // namespace

void throwRepeatedKey(const JsonReader& reader, std::string_view key, std::string_view first,
                      std::string_view second) {
  std::string message = "Map key '";
  message += key;
  message += "' has multiple values at path ";
  message += reader.path();
  message += ": ";
  message += first;
  message += " and ";
  message += second;
  throw JsonDataException(message);
}

JsonValue readGenericValue(JsonReader& reader) {
  switch (reader.peek()) {
    case JsonToken::BeginObject:
      return readGenericObject(reader);
    case JsonToken::BeginArray:
      return readGenericArray(reader);
    case JsonToken::String:
      return reader.nextString();
    case JsonToken::Number:
      return reader.nextDouble();
    case JsonToken::Boolean:
      return reader.nextBoolean();
    case JsonToken::Null:
      reader.nextNull();
      return JsonValue();
    default:
      reader.skipValue();  // throws the reader's error for a name or an end
      return JsonValue();
  }
}

JsonObject readGenericObject(JsonReader& reader) {
  JsonObject object;
  // The names as the reader holds them, which stay put while members are added.
  std::vector<std::string_view> names;
  std::unordered_map<std::string_view, std::size_t> index;
  reader.beginObject();
  while (reader.hasNext()) {
    const std::string_view name = reader.nextName();
    // Read before the name is checked, because the message for a repeated name shows this value
    // too.
    JsonValue value = readGenericValue(reader);
    std::optional<std::size_t> earlier;
    if (names.size() < kIndexFrom) {
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
          earlier = i;
          break;
        }
      }
    } else {
      // An empty index means it has not been built yet. That happens once, at the first member
      // read after sixteen distinct names are held.
      if (index.empty()) {
        for (std::size_t i = 0; i < names.size(); ++i) {
          index.emplace(names[i], i);
        }
      }
      if (auto found = index.find(name); found != index.end()) {
        earlier = found->second;
      }
    }
    if (earlier) {
      // names and object grow together, so a position in one is valid in the other.
      JsonValue& first = (object.begin() + static_cast<std::ptrdiff_t>(*earlier))->second;
      if (!first.isNull()) {
        throwRepeatedKey(reader, name, displayText(first), displayText(value));
      }
      // Replaced in place, so the member keeps its first position: {"a":null,"b":2,"a":1} gives a
      // = 1, then b = 2.
      first = std::move(value);
      continue;
    }
    if (!index.empty()) {
      // The size before push_back is the position the new name is about to take.
      index.emplace(name, names.size());
    }
    names.push_back(name);
    object.pushBack(std::string(name), std::move(value));
  }
  reader.endObject();
  return object;
}

JsonArray readGenericArray(JsonReader& reader) {
  JsonArray array;
  reader.beginArray();
  while (reader.hasNext()) {
    array.push_back(readGenericValue(reader));
  }
  reader.endArray();
  return array;
}

}  // namespace ostrevane::util

#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "util/json_adapter.hpp"

namespace ostrevane::data::attributes {

// One entry of an attribute map.
struct AttributeEntry {
  std::string key;
  std::string value;

  friend bool operator==(const AttributeEntry&, const AttributeEntry&) = default;
};

// A map from text to text that iterates in insertion order. Putting a value under a key that
// is present keeps the key's position; a key that is erased and put again goes to the end.
// Equality ignores order. The order is part of the event format (the members of "attributes").
class AttributeMap {
 public:
  using const_iterator = std::vector<AttributeEntry>::const_iterator;

  AttributeMap() = default;
  // Entries in the given order; a repeated key keeps its first position and its last value.
  AttributeMap(std::initializer_list<AttributeEntry> entries);

  AttributeMap(const AttributeMap& other);
  AttributeMap& operator=(const AttributeMap& other);
  AttributeMap(AttributeMap&&) noexcept = default;
  AttributeMap& operator=(AttributeMap&&) noexcept = default;
  ~AttributeMap() = default;

  // The value under `key`, or nullptr. The pointer is valid until the map is next changed.
  const std::string* find(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key) != nullptr; }

  // Sets `key` to `value`: in place when the key is present, appended otherwise.
  void put(std::string key, std::string value);
  // Removes `key`; returns whether it was present. Later entries keep their order.
  bool erase(std::string_view key);
  // Removes every entry for which `predicate(entry)` is true, keeping the order of the rest.
  template <class Predicate>
  void eraseIf(Predicate predicate);

  std::size_t size() const { return m_entries.size(); }
  bool empty() const { return m_entries.empty(); }
  const_iterator begin() const { return m_entries.begin(); }
  const_iterator end() const { return m_entries.end(); }

  friend bool operator==(const AttributeMap& left, const AttributeMap& right);

 private:
  // Small maps (the usual event has a dozen attributes) are searched linearly; larger ones
  // get a hash index so that reading a huge "attributes" object stays linear.
  static constexpr std::size_t kIndexThreshold = 16;

  std::ptrdiff_t position(std::string_view key) const;
  void rebuildIndex();

  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept {
      return std::hash<std::string_view>{}(key);
    }
  };
  using Index = std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>>;

  std::vector<AttributeEntry> m_entries;
  std::unique_ptr<Index> m_index;
};

// `left` with every entry of `right` put into it, in `right`'s order: a key that `left` holds
// keeps its position and takes `right`'s value, a new key is appended.
AttributeMap mergeAttributes(AttributeMap left, const AttributeMap& right);

// Hash over the entries, independent of their order (consistent with operator==).
std::size_t hashValue(const AttributeMap& map);

template <class Predicate>
void AttributeMap::eraseIf(Predicate predicate) {
  std::erase_if(m_entries, [&](const AttributeEntry& entry) { return predicate(entry); });
  rebuildIndex();
}

}  // namespace ostrevane::data::attributes

// JSON: an object whose members are the entries in insertion order; reading keeps the order
// of the text and fails on a repeated key with the repeated-key message.
template <>
struct ostrevane::util::JsonAdapter<ostrevane::data::attributes::AttributeMap> {
  using Map = ostrevane::data::attributes::AttributeMap;
  static Map read(JsonReader& reader) {
    Map map;
    readJsonMap<std::string>(
        reader, [&](const std::string& key) { return map.find(key); },
        [&](std::string key, std::string value) { map.put(std::move(key), std::move(value)); });
    return map;
  }
  static void write(JsonWriter& writer, const Map& map) {
    writer.beginObject();
    for (const auto& entry : map) {
      writer.name(entry.key);
      writer.value(entry.value);
    }
    writer.endObject();
  }
};

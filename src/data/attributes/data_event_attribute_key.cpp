/*
 * Turns the list of texts behind one attribute name into map entries and back. rawRead collects
 * the indexed entries by their parsed number; rawWrite first erases what the new list will not
 * reuse, then puts the texts. Both pick out indexed entries with isIndexedKeyOf, so they agree on
 * which ones belong to a name.
 */
#include "data/attributes/data_event_attribute_key.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "port/value_factory.hpp"

namespace ostrevane::data::attributes {
namespace {

// The bracket must follow the name directly, so commit.refUrl is not taken for an entry of
// commit.ref.
bool isIndexedKeyOf(std::string_view key, std::string_view name) {
  return key.size() > name.size() && key.substr(0, name.size()) == name && key[name.size()] == '[';
}

// What is left of an indexed key after removing every occurrence of N + "[" and every "]".
std::string indexText(std::string_view key, std::string_view name) {
  std::string opener = std::string(name) + "[";
  std::string left;
  std::size_t at = 0;
  while (at < key.size()) {
    if (key.substr(at, opener.size()) == opener) {
      at += opener.size();
    } else {
      if (key[at] != ']') {
        left.push_back(key[at]);
      }
      ++at;
    }
  }
  return left;
}

// Whether `key` is exactly N + "[" + i + "]" with i in canonical decimal and i < count.
bool isCanonicalIndexBelow(std::string_view key, std::string_view name, std::size_t count) {
  // Relies on a key that passed isIndexedKeyOf: substr throws when the key is shorter than the
  // name plus one.
  std::string_view digits = key.substr(name.size() + 1);
  if (digits.size() < 2 || digits.back() != ']') {
    return false;
  }
  digits.remove_suffix(1);
  if (digits.size() > 1 && digits.front() == '0') {
    return false;
  }
  std::size_t index = 0;
  for (char c : digits) {
    // Comparing index with count before each multiplication keeps long digit runs from
    // overflowing. With count 3, "99]" reaches 9 after one digit and is rejected at the second, as
    // 9 > 3.
    if (c < '0' || c > '9' || index > count) {
      return false;
    }
    index = index * 10 + static_cast<std::size_t>(c - '0');
  }
  return index < count;
}

std::string indexedKey(std::string_view name, std::size_t index) {
  std::string key(name);
  key += '[';
  key += std::to_string(index);
  key += ']';
  return key;
}

}  // namespace

std::vector<std::string> DataEventAttributeKey::rawRead(std::string_view name,
                                                        const AttributeMap& map) {
  std::vector<std::pair<std::int64_t, const std::string*>> indexed;
  for (const auto& entry : map) {
    if (isIndexedKeyOf(entry.key, name)) {
      indexed.emplace_back(port::parseLong(indexText(entry.key, name)), &entry.value);
    }
  }
  if (const auto* plain = map.find(name)) {
    return {*plain};
  }
  // Numeric order puts N[2] before N[10], which text order would not. N[1] and an unclosed N[1
  // both give 1 and keep their map order.
  std::stable_sort(indexed.begin(), indexed.end(),
                   [](const auto& left, const auto& right) { return left.first < right.first; });
  std::vector<std::string> texts;
  texts.reserve(indexed.size());
  for (const auto& [index, value] : indexed) {
    texts.push_back(*value);
  }
  return texts;
}

AttributeMap DataEventAttributeKey::rawWrite(std::string_view name,
                                             const std::vector<std::string>& texts,
                                             AttributeMap map) {
  const std::size_t count = texts.size();
  // Writing two texts over N, N[0], N[1] and N[2] erases N and N[2]; the loop at the end then puts
  // N[0] and N[1] again. With no texts, all entries of the name go and nothing is put.
  map.eraseIf([&](const AttributeEntry& entry) {
    if (entry.key == name) {
      return true;
    }
    if (!isIndexedKeyOf(entry.key, name)) {
      return false;
    }
    // N[i] that this write puts again keeps its position; every other indexed entry is stale.
    if (count == 1) {
      return true;
    }
    return !isCanonicalIndexBelow(entry.key, name, count);
  });
  if (count == 1) {
    map.put(std::string(name), texts.front());
    return map;
  }
  for (std::size_t i = 0; i < count; ++i) {
    map.put(indexedKey(name, i), texts[i]);
  }
  return map;
}

}  // namespace ostrevane::data::attributes

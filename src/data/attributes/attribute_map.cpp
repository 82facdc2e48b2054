/*
 * Keeps attributes in a vector that defines their order, with an optional hash index from key to
 * vector position. Lookups and changes go through position(), which uses the index when there is
 * one and scans otherwise. Any change that shifts positions must rebuild the index, or lookups
 * would land on the wrong entry.
 */
#include "data/attributes/attribute_map.hpp"

#include <functional>

namespace ostrevane::data::attributes {

AttributeMap::AttributeMap(std::initializer_list<AttributeEntry> entries) {
  for (const auto& entry : entries) {
    put(entry.key, entry.value);
  }
}

AttributeMap::AttributeMap(const AttributeMap& other) : m_entries(other.m_entries) {
  // The index stores positions rather than pointers, so a plain copy of it fits the copied vector.
  if (other.m_index) {
    m_index = std::make_unique<Index>(*other.m_index);
  }
}

AttributeMap& AttributeMap::operator=(const AttributeMap& other) {
  if (this != &other) {
    // Copying first leaves this map untouched if an allocation throws.
    AttributeMap copy(other);
    *this = std::move(copy);
  }
  return *this;
}

std::ptrdiff_t AttributeMap::position(std::string_view key) const {
  if (m_index) {
    auto found = m_index->find(key);
    return found == m_index->end() ? -1 : static_cast<std::ptrdiff_t>(found->second);
  }
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    if (m_entries[i].key == key) {
      return static_cast<std::ptrdiff_t>(i);
    }
  }
  return -1;
}

const std::string* AttributeMap::find(std::string_view key) const {
  auto at = position(key);
  return at < 0 ? nullptr : &m_entries[static_cast<std::size_t>(at)].value;
}

void AttributeMap::put(std::string key, std::string value) {
  auto at = position(key);
  if (at >= 0) {
    m_entries[static_cast<std::size_t>(at)].value = std::move(value);
    return;
  }
  // Runs before the append, while size() is still the new entry's position and key has not been
  // moved from.
  if (m_index) {
    m_index->emplace(key, m_entries.size());
  }
  m_entries.push_back(AttributeEntry{std::move(key), std::move(value)});
  // The 17th entry triggers the first index.
  if (!m_index && m_entries.size() > kIndexThreshold) {
    rebuildIndex();
  }
}

bool AttributeMap::erase(std::string_view key) {
  auto at = position(key);
  if (at < 0) {
    return false;
  }
  m_entries.erase(m_entries.begin() + at);
  // Entries after the erased one moved down by one, so their indexed positions are stale.
  rebuildIndex();
  return true;
}

void AttributeMap::rebuildIndex() {
  if (m_entries.size() <= kIndexThreshold) {
    m_index.reset();
    return;
  }
  auto index = std::make_unique<Index>();
  index->reserve(m_entries.size());
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    index->emplace(m_entries[i].key, i);
  }
  m_index = std::move(index);
}

bool operator==(const AttributeMap& left, const AttributeMap& right) {
  if (left.size() != right.size()) {
    return false;
  }
  // One direction is enough: sizes match and keys are unique within a map.
  for (const auto& entry : left) {
    const auto* other = right.find(entry.key);
    if (other == nullptr || *other != entry.value) {
      return false;
    }
  }
  return true;
}

AttributeMap mergeAttributes(AttributeMap left, const AttributeMap& right) {
  for (const auto& entry : right) {
    left.put(entry.key, entry.value);
  }
  return left;
}

std::size_t hashValue(const AttributeMap& map) {
  std::hash<std::string> hash;
  std::size_t sum = 0;
  for (const auto& entry : map) {
    // Addition makes the order irrelevant, and the factor 31 keeps key and value from being
    // interchangeable. Unsigned overflow simply wraps.
    sum += hash(entry.key) * 31U + hash(entry.value);
  }
  return sum;
}

}  // namespace ostrevane::data::attributes

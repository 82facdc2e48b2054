#pragma once

#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "data/attributes/attribute_conversions.hpp"
#include "data/attributes/attribute_map.hpp"
#include "data/attributes/attribute_read_failure.hpp"
#include "data/attributes/data_event_attribute_key.hpp"

namespace ostrevane::data::attributes {

// The four forms of a typed key: what a read gives when the key holds no value.
enum class AttributeForm {
  required,   // fails with the missing failure
  optional,   // gives nothing
  defaulted,  // gives the key's default
  list,       // gives every value, or the empty list
};

// The effect of writing one value through a typed key: applied to a map, it returns the map
// with the value's texts stored under the key. Made by DataEventAttributeLens::of.
class AttributeInjection {
 public:
  AttributeInjection(std::string_view name, std::vector<std::string> texts)
      : m_name(name), m_texts(std::move(texts)) {}

  AttributeMap operator()(AttributeMap map) const {
    return DataEventAttributeKey::rawWrite(m_name, m_texts, std::move(map));
  }

 private:
  std::string_view m_name;  // a key's name: static text
  std::vector<std::string> m_texts;
};

// A typed attribute key: the wire key `name`, a conversion of values of type V and a form.
// Value is what reads return and writes take: V, std::optional<V> for the optional form,
// std::vector<V> for the list form. Keys are constant objects with static names.
template <class V, AttributeForm F>
class DataEventAttributeLens {
 public:
  using Element = V;
  using Value = std::conditional_t<F == AttributeForm::optional, std::optional<V>,
                                   std::conditional_t<F == AttributeForm::list, std::vector<V>, V>>;

  constexpr DataEventAttributeLens(
      std::string_view name,
      AttributeConversion<V> conversion) requires(F != AttributeForm::defaulted)
      : m_name(name), m_conversion(conversion) {}

  constexpr DataEventAttributeLens(std::string_view name, AttributeConversion<V> conversion,
                                   V defaultValue) requires(F == AttributeForm::defaulted)
      : m_name(name), m_conversion(conversion), m_default(std::move(defaultValue)) {}

  constexpr std::string_view name() const { return m_name; }
  constexpr bool required() const { return F == AttributeForm::required; }
  constexpr std::string_view location() const { return DataEventAttributeKey::kLocation; }
  constexpr std::string_view description() const {
    return F == AttributeForm::list ? DataEventAttributeKey::kListDescription
                                    : m_conversion.description;
  }
  AttributeKeyInfo info() const {
    return {std::string(m_name), required(), std::string(location()), std::string(description())};
  }

  // The key's value in `map`; raises AttributeReadFailure (missing or invalid).
  Value read(const AttributeMap& map) const;
  // `map` with `value` stored under the key (an absent value or empty list removes it).
  AttributeMap write(const Value& value, AttributeMap map) const {
    return of(value)(std::move(map));
  }
  // The injection that writes `value`.
  AttributeInjection of(const Value& value) const {
    return AttributeInjection(m_name, texts(value));
  }

 private:
  std::vector<std::string> texts(const Value& value) const;

  std::string_view m_name;
  AttributeConversion<V> m_conversion;
  [[no_unique_address]] std::conditional_t<F == AttributeForm::defaulted, V, std::monostate>
      m_default{};
};

template <class V>
using RequiredLens = DataEventAttributeLens<V, AttributeForm::required>;
template <class V>
using OptionalLens = DataEventAttributeLens<V, AttributeForm::optional>;
template <class V>
using DefaultedLens = DataEventAttributeLens<V, AttributeForm::defaulted>;
template <class V>
using ListLens = DataEventAttributeLens<V, AttributeForm::list>;

template <class V, AttributeForm F>
auto DataEventAttributeLens<V, F>::read(const AttributeMap& map) const -> Value {
  std::vector<V> values;
  try {
    auto raw = DataEventAttributeKey::rawRead(m_name, map);
    values.reserve(raw.size());
    for (const auto& text : raw) {
      values.push_back(m_conversion.read(text));
    }
  } catch (const AttributeReadFailure&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    throw AttributeReadFailure::invalid(info(), std::current_exception(), map);
  }
  if constexpr (F == AttributeForm::list) {
    return values;
  } else {
    if (values.empty()) {
      if constexpr (F == AttributeForm::required) {
        throw AttributeReadFailure::missing(info(), map);
      } else if constexpr (F == AttributeForm::optional) {
        return std::nullopt;
      } else {
        return m_default;
      }
    }
    return std::move(values.front());
  }
}

template <class V, AttributeForm F>
std::vector<std::string> DataEventAttributeLens<V, F>::texts(const Value& value) const {
  std::vector<std::string> out;
  if constexpr (F == AttributeForm::list) {
    out.reserve(value.size());
    for (const auto& element : value) {
      out.push_back(m_conversion.write(element));
    }
  } else if constexpr (F == AttributeForm::optional) {
    if (value) {
      out.push_back(m_conversion.write(*value));
    }
  } else {
    out.push_back(m_conversion.write(value));
  }
  return out;
}

}  // namespace ostrevane::data::attributes

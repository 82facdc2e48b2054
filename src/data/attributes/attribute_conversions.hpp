#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/enum_names.hpp"
#include "port/decimal.hpp"
#include "port/uri.hpp"
#include "port/value_factory.hpp"
#include "text/error_kinds.hpp"

namespace ostrevane::data::attributes {

// How values of one type become attribute text and back. `read` raises when the text is
// not a value of the type; `write` never fails. `description` is what an invalid failure
// says the value must be.
template <class V>
struct AttributeConversion {
  std::string_view description;
  V (*read)(const std::string& text);
  std::string (*write)(const V& value);
};

namespace conversion_detail {

inline std::string readText(const std::string& text) { return text; }
inline std::string writeText(const std::string& value) { return value; }
// An optional "+" or "-" and digits within the signed 64-bit range; anything else raises
// NumberFormat "For input string: \"<text>\"".
inline std::int64_t readInteger(const std::string& text) { return port::parseLong(text); }
inline std::string writeInteger(const std::int64_t& value) { return std::to_string(value); }

inline port::Decimal readDecimal(const std::string& text) { return port::Decimal::parse(text); }
inline std::string writeDecimal(const port::Decimal& value) { return value.toString(); }
inline port::Uri readUri(const std::string& text) { return port::Uri::of(text); }
inline std::string writeUri(const port::Uri& value) { return value.toString(); }

template <class T>
T readValue(const std::string& text) {
  return T::parse(text);
}

template <class T>
std::string writeValue(const T& value) {
  return T::show(value);
}

template <class E>
E readEnum(const std::string& text) {
  if (auto value = enumByName<E>(text)) {
    return *value;
  }
  throw InvalidArgument("No enum constant " + std::string(EnumNames<E>::kQualifiedName) + "." +
                        text);
}

template <class E>
std::string writeEnum(const E& value) {
  return std::string(nameOf(value));
}

}  // namespace conversion_detail

inline constexpr AttributeConversion<std::string> kTextConversion{
    "string", &conversion_detail::readText, &conversion_detail::writeText};

inline constexpr AttributeConversion<std::int64_t> kIntegerConversion{
    "integer", &conversion_detail::readInteger, &conversion_detail::writeInteger};

// Decimals keep their scale: written in the to-scientific-string form (1.50, 1E+3, 1E-7).
inline constexpr AttributeConversion<port::Decimal> kDecimalConversion{
    "number", &conversion_detail::readDecimal, &conversion_detail::writeDecimal};

inline constexpr AttributeConversion<port::Uri> kUriConversion{
    "string", &conversion_detail::readUri, &conversion_detail::writeUri};

// An enumeration with EnumNames, by its constants' names.
template <class E>
inline constexpr AttributeConversion<E> kEnumConversion{"string", &conversion_detail::readEnum<E>,
                                                        &conversion_detail::writeEnum<E>};

// A value type, through its factory's parse and show; fails with the factory's error.
template <class T>
inline constexpr AttributeConversion<T> kValueConversion{"string", &conversion_detail::readValue<T>,
                                                         &conversion_detail::writeValue<T>};

}  // namespace ostrevane::data::attributes

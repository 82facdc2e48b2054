#pragma once

#include <functional>
#include <string>

#include "port/decimal.hpp"
#include "port/uri.hpp"
#include "util/instant.hpp"
#include "util/json_adapter.hpp"
#include "util/value_type_mappings.hpp"

// The text mappings of standard types and the decimal mapping (the value-type mappings are
// in util/value_type_mappings.hpp). Of the standard types only the instant and the URI are mapped:
// no record of the program has a member of the others (periods, durations, URLs, local dates and
// times, zones, locales, HTTP statuses).
namespace ostrevane::util {

// Reads a JSON string, or a JSON number's literal text, and makes the value with `Parse`
// (whose failure reaches the caller unchanged); writes the text of `Show` as a JSON string.
template <class T, auto Parse, auto Show>
struct JsonTextMapping {
  static T read(JsonReader& reader) { return std::invoke(Parse, reader.nextString()); }
  static void write(JsonWriter& writer, const T& value) {
    writer.value(std::string(std::invoke(Show, value)));
  }
};

// ISO 8601 in UTC ending in Z, with 0, 3, 6 or 9 fractional digits.
template <>
struct JsonAdapter<Instant> : JsonTextMapping<Instant, &Instant::parse, &Instant::toString> {};

// The URI's text: split into its components when read, joined again when written.
template <>
struct JsonAdapter<port::Uri> : JsonTextMapping<port::Uri, &port::Uri::of, &port::Uri::toString> {};

// Read from a string or a number through the decimal's text form, so the scale survives
// (1.50 stays 1.50); written as a JSON string of the plain text without exponent.
template <>
struct JsonAdapter<port::Decimal>
    : JsonTextMapping<port::Decimal, &port::Decimal::parse, &port::Decimal::toPlainString> {};

}  // namespace ostrevane::util

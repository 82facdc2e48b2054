#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrevane::core {

// application/x-www-form-urlencoded serialisation of one name or value: ASCII letters,
// digits and "-", ".", "_", "*" stay; a blank becomes "+"; every other byte of the UTF-8
// text is written as "%" and two upper-case hexadecimal digits.
std::string formEncode(std::string_view text);

// The reverse: "+" is a blank, "%" and two hexadecimal digits a byte; the bytes are read
// as UTF-8 with malformed sequences replaced by U+FFFD. A "%" that is not followed by two
// hexadecimal digits stays as it is, so decoding never fails.
std::string formDecode(std::string_view text);

// A query's name and its value; a name without "=" has no value.
struct QueryPair {
  std::string name;
  std::optional<std::string> value;

  bool operator==(const QueryPair&) const = default;
};

// The pairs of a query text: pieces between "&", each split at its first "=", both sides
// form-decoded. An empty query has no pairs; an empty piece is a pair with an empty name.
std::vector<QueryPair> parseQuery(std::string_view query);

// The pairs written back: encoded name, then "=" and the encoded value when there is one,
// joined by "&".
std::string formatQuery(const std::vector<QueryPair>& pairs);

}  // namespace ostrevane::core

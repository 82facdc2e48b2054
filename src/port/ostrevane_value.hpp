#pragma once

#include <compare>
#include <string>

#include "port/value.hpp"
#include "text/utf8.hpp"

// OstrevaneValue belongs with the core values, but core links above port and the ordered
// value types live here, so it is defined in port.
namespace ostrevane::port {

// Base of the ordered value types. All of them wrap text, which orders by its UTF-16 code
// units, lexicographically, a proper prefix first.
template <typename Derived>
class OstrevaneValue : public Value<Derived, std::string> {
 public:
  using Value<Derived, std::string>::Value;

  // Negative, zero or positive as this value sorts before, equal to or after `other`.
  int compareTo(const OstrevaneValue& other) const noexcept {
    return text::compareUtf16(this->value(), other.value());
  }

  std::strong_ordering operator<=>(const OstrevaneValue& other) const noexcept {
    return compareTo(other) <=> 0;
  }
  bool operator==(const OstrevaneValue& other) const noexcept {
    return this->value() == other.value();
  }
};

}  // namespace ostrevane::port

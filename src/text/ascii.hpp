#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Locale-independent ASCII helpers; bytes outside A..Z, a..z, 0..9 are left as they are.
namespace ostrevane::text {

constexpr bool isAsciiLetter(char c) noexcept {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr bool isAsciiDigit(char c) noexcept { return c >= '0' && c <= '9'; }

constexpr bool isAsciiAlphanumeric(char c) noexcept { return isAsciiLetter(c) || isAsciiDigit(c); }

// The value of a hexadecimal digit (either case), or -1 for any other byte.
constexpr int hexDigitValue(char c) noexcept {
  if (isAsciiDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr char asciiLower(char c) noexcept {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// `text` with A..Z turned into a..z and every other byte unchanged.
std::string asciiLower(std::string_view text);

// Whether `a` and `b` are the same bytes once A..Z are taken as a..z (header names, for example).
constexpr bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace ostrevane::text

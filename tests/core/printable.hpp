#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace ostrevane::core::testing {

// `text` with every byte outside printable ASCII written as \xNN, so test names that
// carry it stay on one line.
inline std::string printable(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f) {
      out.push_back(c);
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    }
  }
  return out;
}

}  // namespace ostrevane::core::testing

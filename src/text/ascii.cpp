/*
 * Lower-cases a copy of the text byte by byte, which leaves multi-byte UTF-8 sequences intact.
 */
#include "text/ascii.hpp"

namespace ostrevane::text {

std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    c = asciiLower(c);
  }
  return out;
}

}  // namespace ostrevane::text

/*
 * Reduces team names to lower-case ASCII text before they become ids, through a construction
 * function given to the factory.
 */
#include "port/team_id.hpp"

#include "text/ascii.hpp"
#include "text/utf8.hpp"
#include "text/whitespace.hpp"

namespace ostrevane::port {

namespace {

// Trimming precedes the hyphens so that none appear at the ends; inner blanks are not merged, so
// "a & b" gives "a---b".
std::string normalise(const std::string& input) {
  std::string separated;
  separated.reserve(input.size());
  for (std::size_t pos = 0; pos < input.size();) {
    const char32_t cp = text::decodeNext(input, pos);
    // The range test comes first because narrowing a larger code point to `char` could yield a
    // letter.
    const bool alphanumeric = cp < 0x80 && text::isAsciiAlphanumeric(static_cast<char>(cp));
    separated += alphanumeric ? static_cast<char>(cp) : ' ';
  }
  std::string out(text::trim(separated));
  for (char& c : out) {
    c = c == ' ' ? '-' : text::asciiLower(c);
  }
  return out;
}

}  // namespace

const ValueFactory<TeamId>& TeamId::factory() {
  static const auto kFactory = nonBlankTextFactory<TeamId>(
      "ostrevane.port.TeamId",
      [](ValueKey key, std::string text) { return TeamId(key, normalise(text)); });
  return kFactory;
}

}  // namespace ostrevane::port

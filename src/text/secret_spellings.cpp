#include "text/secret_spellings.hpp"

#include <algorithm>
#include <limits>

#include "text/ascii.hpp"
#include "text/utf8.hpp"

namespace ostrevane::text {
namespace {

constexpr std::size_t kNoStart = std::numeric_limits<std::size_t>::max();
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

void appendHex(std::string& out, unsigned value, int digits) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
    out += kHexDigits[(value >> shift) & 0x0F];
  }
}

// JSON's own escape of `byte`, or nothing for a byte that has none.
std::string_view shortEscape(char byte) {
  switch (byte) {
    case '/':
      return "\\/";
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    case '\b':
      return "\\b";
    case '\f':
      return "\\f";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      return {};
  }
}

// How many bytes at the start of `text` match `pattern`, up to the first that does not.
std::size_t matchingBytes(std::string_view text, std::string_view pattern, bool hex) {
  const std::size_t most = std::min(text.size(), pattern.size());
  std::size_t at = 0;
  for (; at < most; ++at) {
    const char wanted = pattern[at];
    const bool same = text[at] == wanted ||
                      (hex && wanted >= 'A' && wanted <= 'F' && text[at] == asciiLower(wanted));
    if (!same) {
      break;
    }
  }
  return at;
}

// Orders stretches by start, then end, and joins those that overlap (with `adjacent`, also
// those that touch).
std::vector<SecretSpellings::Stretch> joined(std::vector<SecretSpellings::Stretch> stretches,
                                             bool adjacent) {
  std::sort(stretches.begin(), stretches.end(), [](const auto& a, const auto& b) {
    return a.begin != b.begin ? a.begin < b.begin : a.end < b.end;
  });
  std::vector<SecretSpellings::Stretch> result;
  for (const SecretSpellings::Stretch& stretch : stretches) {
    if (!result.empty() &&
        (stretch.begin < result.back().end || (adjacent && stretch.begin == result.back().end))) {
      result.back().end = std::max(result.back().end, stretch.end);
    } else {
      result.push_back(stretch);
    }
  }
  return result;
}

}  // namespace

void SecretSpellings::add(std::string_view secret) {
  if (secret.empty() || std::find(m_texts.begin(), m_texts.end(), secret) != m_texts.end()) {
    return;
  }
  m_texts.emplace_back(secret);
  Secret compiled;
  compiled.bytes = std::string(secret);
  compiled.spellingsAt.resize(secret.size());
  for (std::size_t at = 0; at < secret.size(); ++at) {
    std::vector<Spelling>& ways = compiled.spellingsAt[at];
    ways.push_back({std::string(1, secret[at]), 1, false});
    std::string percent = "%";
    appendHex(percent, static_cast<unsigned char>(secret[at]), 2);
    ways.push_back({std::move(percent), 1, true});
    if (const std::string_view escape = shortEscape(secret[at]); !escape.empty()) {
      ways.push_back({std::string(escape), 1, false});
    }
    // JSON escapes whole characters only: a byte that starts no well-formed one has no "\u".
    std::size_t next = at;
    const char32_t character = decodeNext(secret, next);
    if (character != kReplacementCharacter || secret.substr(at, next - at) == "\xEF\xBF\xBD") {
      std::string unicode;
      if (character < 0x10000) {
        unicode += "\\u";
        appendHex(unicode, static_cast<unsigned>(character), 4);
      } else {
        const auto offset = static_cast<unsigned>(character - 0x10000);
        unicode += "\\u";
        appendHex(unicode, 0xD800 + (offset >> 10), 4);
        unicode += "\\u";
        appendHex(unicode, 0xDC00 + (offset & 0x3FF), 4);
      }
      ways.push_back({std::move(unicode), next - at, true});
    }
    for (const Spelling& way : ways) {
      compiled.longestSpelling = std::max(compiled.longestSpelling, way.text.size());
    }
  }
  for (const Spelling& way : compiled.spellingsAt[0]) {
    if (compiled.firstBytes.find(way.text[0]) == std::string::npos) {
      compiled.firstBytes += way.text[0];
    }
  }
  m_secrets.push_back(std::move(compiled));
}

void SecretSpellings::scan(const Secret& secret, std::string_view text, bool unfinished,
                           std::vector<Stretch>& found) {
  // Matches every start at once: for each place of the text, the bytes of the secret spelled up
  // to it, each with the earliest start it was reached from. A later start that reaches the same
  // place with the same bytes lies inside the stretch of the earliest, so keeping that one alone
  // loses nothing of what is covered. A spelling moves at most `longestSpelling` bytes on, so
  // the places ahead fit in a ring of rows.
  struct Row {
    std::vector<std::size_t> startOf;
    std::vector<std::size_t> spelled;
  };
  const std::size_t length = secret.bytes.size();
  std::vector<Row> rows(secret.longestSpelling + 1);
  for (Row& row : rows) {
    row.startOf.assign(length, kNoStart);
  }
  std::size_t pending = 0;
  const auto reach = [&](std::size_t place, std::size_t spelled, std::size_t start) {
    Row& row = rows[place % rows.size()];
    if (row.startOf[spelled] == kNoStart) {
      row.spelled.push_back(spelled);
      row.startOf[spelled] = start;
      ++pending;
    } else {
      row.startOf[spelled] = std::min(row.startOf[spelled], start);
    }
  };
  for (std::size_t place = 0; place <= text.size(); ++place) {
    if (pending == 0) {
      // Nothing under way: on to the next byte that a spelling can begin with.
      place = text.find_first_of(secret.firstBytes, place);
      if (place == std::string_view::npos) {
        return;
      }
    }
    Row& row = rows[place % rows.size()];
    if (place < text.size() && secret.firstBytes.find(text[place]) != std::string::npos) {
      reach(place, 0, place);
    }
    const std::string_view rest = text.substr(place);
    for (const std::size_t spelled : row.spelled) {
      const std::size_t start = row.startOf[spelled];
      for (const Spelling& way : secret.spellingsAt[spelled]) {
        const std::size_t matching = matchingBytes(rest, way.text, way.hex);
        if (matching == way.text.size()) {
          const std::size_t end = place + way.text.size();
          if (spelled + way.length == length) {
            found.push_back({start, end});
          } else {
            reach(end, spelled + way.length, start);
          }
        } else if (unfinished && matching == rest.size()) {
          found.push_back({start, text.size()});
        }
      }
      row.startOf[spelled] = kNoStart;
    }
    pending -= row.spelled.size();
    row.spelled.clear();
  }
}

std::vector<SecretSpellings::Stretch> SecretSpellings::find(std::string_view text) const {
  std::vector<Stretch> found;
  for (const Secret& secret : m_secrets) {
    scan(secret, text, false, found);
  }
  return joined(std::move(found), true);
}

std::size_t SecretSpellings::cutBefore(std::string_view text, std::size_t cut) const {
  std::vector<Stretch> found;
  for (const Secret& secret : m_secrets) {
    scan(secret, text, true, found);
  }
  // Stretches that overlap go together: moving the cut to the start of one splits the other.
  for (const Stretch& stretch : joined(std::move(found), false)) {
    if (stretch.begin < cut && stretch.end > cut) {
      return stretch.begin;
    }
  }
  return cut;
}

}  // namespace ostrevane::text

/*
 * Finds the address of the next result page in the "Link" headers of a reply. nextPageLink gives
 * each header its own LinkReader and stops at the first that finds a match. Within a header,
 * findNext alternates between reading a target in angle brackets and reading the parameters behind
 * it, and all steps share one cursor that only moves forward. A fault ends the search in that
 * header alone, and the following headers are still tried.
 */
#include "cli/github/link_header.hpp"

#include "text/ascii.hpp"

namespace ostrevane::cli::github {
namespace {

bool isBlankByte(char c) { return c == ' ' || c == '\t'; }

// Reads one header value link by link; every step fails softly by returning false.
class LinkReader {
 public:
  // Keeps only a view, so the text behind `value` must outlive the reader.
  explicit LinkReader(std::string_view value) : m_value(value) {}

  std::optional<std::string> findNext() {
    while (true) {
      // Also eats the comma at which readParameters stopped, and empty list elements such as ",
      // ,".
      skipBlanksAndCommas();
      if (atEnd() || m_value[m_pos] != '<') {
        return std::nullopt;
      }
      // Searching straight for the bracket keeps commas and semicolons inside a target from
      // splitting it: "<a,b;c>; rel=next" gives "a,b;c".
      const std::size_t close = m_value.find('>', m_pos + 1);
      if (close == std::string_view::npos) {
        return std::nullopt;
      }
      const std::string_view target = m_value.substr(m_pos + 1, close - m_pos - 1);
      m_pos = close + 1;
      bool isNext = false;
      // The link must be well formed to its end before its "rel" counts: "<a>; rel=next x" gives
      // nothing.
      if (!readParameters(isNext)) {
        return std::nullopt;
      }
      if (isNext) {
        return std::string(target);
      }
    }
  }

 private:
  bool atEnd() const { return m_pos >= m_value.size(); }

  void skipBlanks() {
    while (!atEnd() && isBlankByte(m_value[m_pos])) {
      ++m_pos;
    }
  }

  void skipBlanksAndCommas() {
    while (!atEnd() && (isBlankByte(m_value[m_pos]) || m_value[m_pos] == ',')) {
      ++m_pos;
    }
  }

  // *( OWS ";" OWS name [ "=" ( token / quoted-string ) ] ) up to the next "," or the end.
  bool readParameters(bool& isNext) {
    while (true) {
      skipBlanks();
      if (atEnd() || m_value[m_pos] == ',') {
        return true;
      }
      if (m_value[m_pos] != ';') {
        return false;
      }
      ++m_pos;
      skipBlanks();
      const std::size_t nameStart = m_pos;
      // The name may be empty, as in ";;", which matches no "rel" and is passed over. Each round
      // consumes at least its semicolon, so the loop ends.
      while (!atEnd() && m_value[m_pos] != '=' && m_value[m_pos] != ';' && m_value[m_pos] != ',' &&
             !isBlankByte(m_value[m_pos])) {
        ++m_pos;
      }
      const std::string_view name = m_value.substr(nameStart, m_pos - nameStart);
      skipBlanks();
      std::string parameterValue;
      if (!atEnd() && m_value[m_pos] == '=') {
        ++m_pos;
        skipBlanks();
        if (!readParameterValue(parameterValue)) {
          return false;
        }
      }
      if (text::equalsIgnoringAsciiCase(name, "rel") && holdsNext(parameterValue)) {
        isNext = true;
      }
    }
  }

  // In the quoted form commas and semicolons belong to the value, and a text that ends before the
  // closing quote fails. The bare form may be empty.
  bool readParameterValue(std::string& out) {
    if (!atEnd() && m_value[m_pos] == '"') {
      ++m_pos;
      while (!atEnd() && m_value[m_pos] != '"') {
        // The backslash is dropped and the byte after it taken as it is, so an escaped quote does
        // not close the string.
        if (m_value[m_pos] == '\\') {
          ++m_pos;
          if (atEnd()) {
            return false;
          }
        }
        out += m_value[m_pos++];
      }
      if (atEnd()) {
        return false;
      }
      ++m_pos;
      return true;
    }
    while (!atEnd() && m_value[m_pos] != ';' && m_value[m_pos] != ',' &&
           !isBlankByte(m_value[m_pos])) {
      out += m_value[m_pos++];
    }
    return true;
  }

  // A "rel" value is a blank-separated list of relation types.
  static bool holdsNext(std::string_view relations) {
    std::size_t pos = 0;
    while (pos < relations.size()) {
      while (pos < relations.size() && isBlankByte(relations[pos])) {
        ++pos;
      }
      std::size_t end = pos;
      while (end < relations.size() && !isBlankByte(relations[end])) {
        ++end;
      }
      // Whole words are compared: "prev next" matches, "next-page" does not. The word is empty
      // after trailing blanks.
      if (end > pos && text::equalsIgnoringAsciiCase(relations.substr(pos, end - pos), "next")) {
        return true;
      }
      pos = end;
    }
    return false;
  }

  std::string_view m_value;
  std::size_t m_pos = 0;
};

}  // namespace

std::optional<std::string> nextPageLink(const std::vector<adapter::HttpHeader>& headers) {
  for (const auto& header : headers) {
    if (!text::equalsIgnoringAsciiCase(header.name, "Link")) {
      continue;
    }
    if (auto next = LinkReader(header.value).findNext()) {
      return next;
    }
  }
  return std::nullopt;
}

}  // namespace ostrevane::cli::github

/*
 * Turns the text of one tag into a Call by recursive descent over a single cursor, m_pos.
 * parseCall reads the head and then parameters until the text ends; parseExpression picks the form
 * by trying strings, numbers, keywords and finally paths. Whatever fits no form, or belongs to a
 * language feature that is not supported, ends in fail with the position the caller gave for the
 * tag.
 */
#include "cli/templates/handlebars_expression.hpp"

#include <optional>
#include <string>
#include <utility>

namespace ostrevane::cli::templates::handlebars {

namespace {

// Parses the expression between the braces of one tag: a path or literal, then parameters.
class ExpressionParser {
 public:
  ExpressionParser(std::string_view text, std::size_t line, std::size_t column)
      : m_text(text), m_line(line), m_column(column) {}

  // The head is mandatory and may be a literal. Thus "random 12" gives the path "random" with one
  // Number parameter, and blank text is an error.
  Call parseCall() {
    Call call;
    skipSpace();
    if (atEnd()) {
      error("expected an expression");
    }
    call.head = parseExpression();
    for (;;) {
      skipSpace();
      if (atEnd()) {
        break;
      }
      call.params.push_back(parseExpression());
    }
    return call;
  }

 private:
  static bool isIdChar(char c) {
    // Everything but white space and the punctuation the language reserves.
    static constexpr std::string_view kReserved = "!\"#%&'()*+,./;<=>@[\\]^`{|}~";
    // Bytes outside ASCII pass the test, so UTF-8 names are taken byte by byte without decoding. A
    // hyphen passes too, making "my-key" one name.
    return !(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') &&
           kReserved.find(c) == std::string_view::npos;
  }

  bool atEnd() const { return m_pos >= m_text.size(); }
  // Yields a zero character past the end, so callers can look ahead without a bounds check of
  // their own.
  char peek(std::size_t ahead = 0) const {
    return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : '\0';
  }

  void skipSpace() {
    while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r' ||
                        peek() == '\f' || peek() == '\v')) {
      ++m_pos;
    }
  }

  // A literal must be followed by one of these (or the end), else it is a name.
  bool literalEndsAt(std::size_t at) const {
    if (at >= m_text.size()) {
      return true;
    }
    char c = m_text[at];
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == '=' ||
           c == '~' || c == '}' || c == '/' || c == '.' || c == ')' || c == '|';
  }

  [[noreturn]] void error(const std::string& message) const { fail(m_line, m_column, message); }
  [[noreturn]] void unsupported(const std::string& what) const {
    error("unsupported template feature: " + what);
  }

  // Expects the cursor on a non-space character, which parseCall ensures. Literals are tried
  // before paths because digits and keywords also consist of name characters.
  Expression parseExpression() {
    char c = peek();
    if (c == '(') {
      unsupported("sub-expressions");
    }
    if (c == '|') {
      unsupported("block parameters");
    }
    if (c == '"' || c == '\'') {
      return parseString(c);
    }
    if (auto number = parseNumber()) {
      return *number;
    }
    for (std::string_view keyword : {"true", "false", "null", "undefined"}) {
      // The end test keeps longer names whole: "nullable" starts with "null" but goes on to
      // parsePath.
      if (m_text.substr(m_pos, keyword.size()) == keyword &&
          literalEndsAt(m_pos + keyword.size())) {
        m_pos += keyword.size();
        Expression literal;
        literal.kind = keyword == "null"        ? Expression::Kind::Null
                       : keyword == "undefined" ? Expression::Kind::Undefined
                                                : Expression::Kind::Boolean;
        literal.literal = std::string(keyword);
        return literal;
      }
    }
    Expression path = parsePath();
    // Looks past white space for "=", so that "a = 1" is reported as a hash argument and not as a
    // stray character, then puts the cursor back.
    std::size_t save = m_pos;
    skipSpace();
    if (peek() == '=') {
      unsupported("hash arguments");
    }
    m_pos = save;
    return path;
  }

  Expression parseString(char quote) {
    Expression literal;
    literal.kind = Expression::Kind::String;
    ++m_pos;
    for (;;) {
      if (atEnd()) {
        error("unterminated string");
      }
      char c = m_text[m_pos++];
      // A backslash is dropped only before the quote that delimits the string: 'it\'s' gives it's,
      // while a backslash before another character stays in the text.
      if (c == '\\' && peek() == quote) {
        literal.literal += quote;
        ++m_pos;
      } else if (c == quote) {
        break;
      } else {
        literal.literal += c;
      }
    }
    // Without this test "a"b would pass as two parameters.
    if (!literalEndsAt(m_pos)) {
      error("unexpected text after a string");
    }
    return literal;
  }

  // -?[0-9]+(\.[0-9]+)? followed by a literal's end.
  std::optional<Expression> parseNumber() {
    // Works on a local position and moves m_pos only on success, so after nullopt the same text
    // can be read as a path.
    std::size_t at = m_pos;
    if (at < m_text.size() && m_text[at] == '-') {
      ++at;
    }
    std::size_t digits = at;
    while (at < m_text.size() && m_text[at] >= '0' && m_text[at] <= '9') {
      ++at;
    }
    if (at == digits) {
      return std::nullopt;
    }
    // The dot belongs to the number only if a digit follows: "1.5" is taken whole.
    if (at + 1 < m_text.size() && m_text[at] == '.' && m_text[at + 1] >= '0' &&
        m_text[at + 1] <= '9') {
      ++at;
      while (at < m_text.size() && m_text[at] >= '0' && m_text[at] <= '9') {
        ++at;
      }
    }
    // "2nd" stops at "n", which ends no literal, so it becomes a name.
    if (!literalEndsAt(at)) {
      return std::nullopt;
    }
    Expression number;
    number.kind = Expression::Kind::Number;
    number.literal = std::string(m_text.substr(m_pos, at - m_pos));
    m_pos = at;
    return number;
  }

  // Reads segments separated by "." or "/". For example "../a.[b c]" gives parents 1 and the parts
  // "a" and "b c".
  Expression parsePath() {
    Expression path;
    if (peek() == '@') {
      path.data = true;
      ++m_pos;
    }
    bool first = true;
    for (;;) {
      std::string segment;
      bool literalSegment = false;
      // Bracketed text is taken verbatim up to the first "]". It may be empty or hold reserved
      // characters, and "[this]" is an ordinary name, not a scope prefix.
      if (peek() == '[') {
        std::size_t close = m_text.find(']', m_pos + 1);
        if (close == std::string_view::npos) {
          error("unclosed [ in a path");
        }
        segment = std::string(m_text.substr(m_pos + 1, close - m_pos - 1));
        literalSegment = true;
        m_pos = close + 1;
      } else if (peek() == '.' && peek(1) == '.') {
        segment = "..";
        m_pos += 2;
      } else if (peek() == '.') {
        segment = ".";
        m_pos += 1;
      } else {
        std::size_t start = m_pos;
        // The end test is needed besides isIdChar, which accepts the zero character that peek
        // returns at the end.
        while (!atEnd() && isIdChar(peek())) {
          ++m_pos;
        }
        segment = std::string(m_text.substr(start, m_pos - start));
      }
      if (segment.empty() && !literalSegment) {
        error(atEnd() ? "expected a name" : std::string("unexpected character '") + peek() + "'");
      }
      if (!literalSegment && segment == "..") {
        if (path.data && path.parts.empty()) {
          unsupported("parent data paths (@../)");
        }
        // Parent steps must come first: "../../a" counts two, "a/../b" is refused.
        if (!path.parts.empty() || path.scoped || path.data) {
          error("invalid path: .. after a name");
        }
        ++path.parents;
      } else if (!literalSegment && (segment == "." || segment == "this")) {
        // "this" or "." may open the path or directly follow parent steps, so "../this" is valid
        // while "a/this" is not.
        if (!first && !(path.parents > 0 && !path.scoped && path.parts.empty())) {
          error("invalid path: " + segment + " after a name");
        }
        path.scoped = true;
      } else {
        path.parts.push_back(std::move(segment));
      }
      first = false;
      // The separator is consumed only when the start of another segment follows it, which
      // guarantees the next round something to read.
      if ((peek() == '.' || peek() == '/') && m_pos + 1 < m_text.size() &&
          (isIdChar(m_text[m_pos + 1]) || m_text[m_pos + 1] == '[' || m_text[m_pos + 1] == '.')) {
        ++m_pos;
        continue;
      }
      break;
    }
    // "(" is let through so that the next parseExpression can name sub-expressions as the
    // unsupported feature.
    if (!atEnd() && !literalEndsAt(m_pos) && peek() != '(') {
      error(std::string("unexpected character '") + peek() + "'");
    }
    return path;
  }

  std::string_view m_text;
  std::size_t m_line;
  std::size_t m_column;
  std::size_t m_pos = 0;
};

}  // namespace

Call parseCall(std::string_view text, std::size_t line, std::size_t column) {
  return ExpressionParser(text, line, column).parseCall();
}

}  // namespace ostrevane::cli::templates::handlebars

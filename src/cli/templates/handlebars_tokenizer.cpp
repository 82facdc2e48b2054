/*
 * Cuts a template into content and tag tokens. run looks for "{{", settles backslash escapes, and
 * passes plain text to content and tags to tag, which classifies a tag by the character after its
 * braces and uses findClose to find its end. The expression inside is copied out unparsed,
 * together with the tag's source and position. m_pos is the shared cursor: run and tag advance it,
 * content does not. Unsupported features fail here at the start of their tag.
 */
#include "cli/templates/handlebars_tokenizer.hpp"

#include <algorithm>
#include <utility>

#include "text/utf8.hpp"

namespace ostrevane::cli::templates::handlebars {

namespace {

// The line and column (1-based, in code points) of byte offsets of one text. Asked for offsets
// in increasing order, as the tokenizer asks, it reads each byte of the text once in all, so
// compiling stays linear in the template's length however many tags it holds.
class Positions {
 public:
  explicit Positions(std::string_view text) : m_text(text) {}

  // Resumes from the last offset asked for, so asking again for the same tag, as error does after
  // tag, reads nothing more. A smaller offset starts again from the beginning.
  std::pair<std::size_t, std::size_t> at(std::size_t offset) {
    if (offset < m_offset) {
      *this = Positions(m_text);
    }
    while (m_offset < offset && m_offset < m_text.size()) {
      char32_t c = text::decodeNext(m_text, m_offset);
      if (c == U'\n') {
        ++m_line;
        m_column = 1;
      } else {
        ++m_column;
      }
    }
    return {m_line, m_column};
  }

 private:
  std::string_view m_text;
  std::size_t m_offset = 0;
  std::size_t m_line = 1;
  std::size_t m_column = 1;
};

// Meant for one run: the cursor is not reset and the tokens are moved out at the end.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : m_text(text), m_positions(text) {}

  std::vector<Token> run() {
    while (m_pos < m_text.size()) {
      std::size_t at = m_text.find("{{", m_pos);
      if (at == std::string_view::npos) {
        content(m_text.substr(m_pos));
        break;
      }
      std::size_t backslashes = 0;
      // Counts at most two backslashes before the braces and never looks behind m_pos, where the
      // text is already in tokens. With three backslashes, two stay as text and the tag is still a
      // tag.
      while (backslashes < 2 && at - m_pos > backslashes && m_text[at - 1 - backslashes] == '\\') {
        ++backslashes;
      }
      if (backslashes == 1) {
        // "\{{": the braces and the text up to the next tag are literal text.
        content(m_text.substr(m_pos, at - 1 - m_pos));
        std::size_t next = m_text.find("{{", at + 2);
        std::size_t end = next == std::string_view::npos ? m_text.size() : next;
        // Up to two backslashes before the next tag are left for the next round, which could not
        // see them behind m_pos. In "\{{a}} \{{b}}" this is how the second tag is recognised as
        // escaped too.
        for (int i = 0; i < 2 && end > at + 2 && m_text[end - 1] == '\\'; ++i) {
          --end;
        }
        content(m_text.substr(at, end - at));
        m_pos = end;
        continue;
      }
      // "\\{{": one backslash stays, the tag is a tag.
      content(m_text.substr(m_pos, at - m_pos - (backslashes == 2 ? 1 : 0)));
      tag(at);
    }
    // A member is not moved implicitly on return, so without std::move the vector would be copied.
    return std::move(m_tokens);
  }

 private:
  void content(std::string_view text) {
    // Empty text adds no token, so adjacent tags have no content token between them.
    if (!text.empty()) {
      Token token;
      token.kind = Token::Kind::Content;
      token.text = std::string(text);
      m_tokens.push_back(std::move(token));
    }
  }

  [[noreturn]] void error(std::size_t at, const std::string& message) {
    auto [line, column] = m_positions.at(at);
    fail(line, column, message);
  }

  struct Close {
    std::size_t expressionEnd;  // end of the expression text
    std::size_t end;            // just after the closing braces
    bool strip;
  };

  // The closing braces of the tag opened at `at` whose expression starts at `from`:
  // "}}" (after an optional "~"), or for a triple-brace tag "}}}" or "}~}}". Quoted
  // strings and [segments] may hold braces.
  Close findClose(std::size_t at, std::size_t from, bool triple) {
    std::size_t pos = from;
    while (pos < m_text.size()) {
      char c = m_text[pos];
      if (c == '"' || c == '\'' || c == '[') {
        char end = c == '[' ? ']' : c;
        std::size_t close = pos + 1;
        // Skips to the matching quote or bracket so that braces inside do not end the tag. A
        // backslash in a string also skips the character after it; in a bracketed segment it has
        // no special meaning, which agrees with parsePath.
        while (close < m_text.size() && m_text[close] != end) {
          close += (m_text[close] == '\\' && c != '[') ? 2U : 1U;
        }
        // If no match was found this lies beyond the text, the loop ends and the tag is reported
        // as unclosed.
        pos = close + 1;
        continue;
      }
      // In a triple-brace tag an unquoted "}" has to begin the closing braces, so "{{{a}}" is an
      // error.
      if (triple && c == '}') {
        if (m_text.compare(pos, 3, "}}}") == 0) {
          return {pos, pos + 3, false};
        }
        if (m_text.compare(pos, 4, "}~}}") == 0) {
          return {pos, pos + 4, true};
        }
        error(at, "expected }}} to close the tag");
      }
      if (!triple && m_text.compare(pos, 2, "}}") == 0) {
        // The "~" must lie within the expression part. In "{{~}}" it was already taken as the
        // opening strip mark and does not count twice.
        bool strip = pos > from && m_text[pos - 1] == '~';
        return {strip ? pos - 1 : pos, pos + 2, strip};
      }
      ++pos;
    }
    error(at, "unclosed tag");
  }

  void tag(std::size_t at) {
    Token token;
    auto [line, column] = m_positions.at(at);
    token.line = line;
    token.column = column;
    std::size_t pos = at + 2;
    // Must precede the switch, which would take the third brace for the start of a triple-brace
    // tag.
    if (m_text.compare(pos, 2, "{{") == 0) {
      error(at, "unsupported template feature: raw blocks");
    }
    if (pos < m_text.size() && m_text[pos] == '~') {
      token.strip.open = true;
      ++pos;
    }
    char c = pos < m_text.size() ? m_text[pos] : '\0';
    bool triple = false;
    // Skips the marker character; the default case sets it back, since there the character belongs
    // to the expression.
    std::size_t exprStart = pos + 1;
    switch (c) {
      case '!': {
        token.kind = Token::Kind::Comment;
        std::size_t end;
        // Comments find their own end without findClose, so quotes and brackets in them need no
        // partner. The long form may contain "}}", the short form ends at the first one.
        if (m_text.compare(pos, 3, "!--") == 0) {
          // The closing "--" may be the opening one's: "{{!--}}" is a whole comment.
          std::size_t close = m_text.find("--", pos + 1);
          // The search moves on by one character, not two, so that "---}}" is still found: the
          // first pair of dashes is followed by a dash, the second by the braces.
          while (close != std::string_view::npos && m_text.compare(close + 2, 2, "}}") != 0 &&
                 m_text.compare(close + 2, 3, "~}}") != 0) {
            close = m_text.find("--", close + 1);
          }
          if (close == std::string_view::npos) {
            error(at, "unclosed comment");
          }
          token.strip.close = m_text[close + 2] == '~';
          // Counts the two dashes, the two braces and the "~" if present.
          end = close + (token.strip.close ? 5 : 4);
        } else {
          std::size_t close = m_text.find("}}", pos + 1);
          if (close == std::string_view::npos) {
            error(at, "unclosed comment");
          }
          token.strip.close = m_text[close - 1] == '~';
          end = close + 2;
        }
        token.source = std::string(m_text.substr(at, end - at));
        m_tokens.push_back(std::move(token));
        m_pos = end;
        return;
      }
      // No break is needed after error, which does not return.
      case '>':
        error(at, "unsupported template feature: partials");
      case '*':
        error(at, "unsupported template feature: decorators");
      case '#':
        if (pos + 1 < m_text.size() && m_text[pos + 1] == '>') {
          error(at, "unsupported template feature: partial blocks");
        }
        if (pos + 1 < m_text.size() && m_text[pos + 1] == '*') {
          error(at, "unsupported template feature: decorators");
        }
        token.kind = Token::Kind::Open;
        break;
      case '/':
        token.kind = Token::Kind::Close;
        break;
      case '^':
        token.kind = Token::Kind::Else;
        break;
      case '{':
        triple = true;
        token.escaped = false;
        token.kind = Token::Kind::Mustache;
        break;
      case '&':
        token.escaped = false;
        token.kind = Token::Kind::Mustache;
        break;
      default:
        token.kind = Token::Kind::Mustache;
        exprStart = pos;
        break;
    }
    Close close = findClose(at, exprStart, triple);
    std::size_t end = close.end;
    token.strip.close = close.strip;
    std::size_t exprEnd = close.expressionEnd;
    token.text = exprEnd > exprStart ? std::string(m_text.substr(exprStart, exprEnd - exprStart))
                                     : std::string();
    token.source = std::string(m_text.substr(at, end - at));
    std::string_view trimmed = token.text;
    // For blank text the search yields npos, and min turns that into removing the whole view.
    trimmed.remove_prefix(std::min(trimmed.size(), trimmed.find_first_not_of(" \t\r\n\f\v")));
    // "{{^}}" becomes the same token as "{{else}}", but text after the caret is refused.
    if (token.kind == Token::Kind::Else) {
      if (trimmed.find_first_not_of(" \t\r\n\f\v") != std::string_view::npos) {
        error(at, "unsupported template feature: inverse sections");
      }
    } else if (token.kind == Token::Kind::Mustache && token.escaped &&
               trimmed.substr(0, 4) == "else" &&
               (trimmed.size() == 4 ||
                std::string_view(" \t\r\n\f\v").find(trimmed[4]) != std::string_view::npos)) {
      // "else" counts as the keyword only when white space or the end follows, so "{{elsewhere}}"
      // stays a value and "{{else if b}}" is refused here. "{{&else}}" does not reach this test,
      // as its escaped flag is cleared.
      if (trimmed.find_first_not_of(" \t\r\n\f\v", 4) != std::string_view::npos) {
        error(at, "unsupported template feature: chained else");
      }
      token.kind = Token::Kind::Else;
    }
    m_tokens.push_back(std::move(token));
    m_pos = end;
  }

  std::string_view m_text;
  Positions m_positions;
  std::size_t m_pos = 0;
  std::vector<Token> m_tokens;
};

}  // namespace

std::vector<Token> tokenize(std::string_view text) { return Tokenizer(text).run(); }

}  // namespace ostrevane::cli::templates::handlebars

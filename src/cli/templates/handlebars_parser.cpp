#include <optional>

#include "cli/templates/handlebars_ast.hpp"
#include "cli/templates/template_engine.hpp"
#include "text/utf8.hpp"

namespace ostrevane::cli::templates::handlebars {

namespace {

// Blocks may nest this deep; deeper templates are refused rather than risking the stack.
constexpr std::size_t kMaxDepth = 100;

// White space as the reference engine's regular expressions see it (JavaScript's \s).
bool isJsSpace(char32_t c) {
  switch (c) {
    case U'\t':
    case U'\n':
    case U'\v':
    case U'\f':
    case U'\r':
    case U' ':
    case U'\u00A0':
    case U'\u1680':
    case U'\u2028':
    case U'\u2029':
    case U'\u202F':
    case U'\u205F':
    case U'\u3000':
    case U'\uFEFF':
      return true;
    default:
      return c >= U'\u2000' && c <= U'\u200A';
  }
}

// Length in bytes of the white-space prefix of `text`.
std::size_t spacePrefix(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t next = pos;
    if (!isJsSpace(text::decodeNext(text, next))) {
      break;
    }
    pos = next;
  }
  return pos;
}

bool allSpace(std::string_view text) { return spacePrefix(text) == text.size(); }

// Start of the white-space suffix of `text`.
std::size_t spaceSuffixStart(std::string_view text) {
  std::size_t start = text.size();
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t at = pos;
    bool space = isJsSpace(text::decodeNext(text, pos));
    if (!space) {
      start = text.size();
    } else if (start == text.size()) {
      start = at;
    }
  }
  return start;
}

// A line break followed by nothing but white space: /\r?\n\s*?$/
bool endsWithBreakAndSpace(std::string_view text) {
  std::size_t lastBreak = text.rfind('\n');
  return lastBreak != std::string_view::npos && allSpace(text.substr(lastBreak + 1));
}

// Nothing but white space and then a line break: /^\s*?\r?\n/
bool startsWithSpaceAndBreak(std::string_view text) {
  std::size_t firstBreak = text.find('\n');
  return firstBreak != std::string_view::npos && allSpace(text.substr(0, firstBreak));
}

// The line and column (1-based, in code points) of byte `offset`.
std::pair<std::size_t, std::size_t> position(std::string_view text, std::size_t offset) {
  std::size_t line = 1;
  std::size_t column = 1;
  std::size_t pos = 0;
  while (pos < offset && pos < text.size()) {
    char32_t c = text::decodeNext(text, pos);
    if (c == U'\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return {line, column};
}

[[noreturn]] void fail(std::size_t line, std::size_t column, const std::string& message) {
  throw TemplateError("inline:" + std::to_string(line) + ":" + std::to_string(column) + ": " +
                      message);
}

struct Token {
  enum class Kind { Content, Mustache, Open, Close, Else, Comment };
  Kind kind = Kind::Content;
  std::string text;  // Content: the text; others: the expression between the braces
  std::string source;
  bool escaped = true;
  Strip strip;
  std::size_t line = 0;
  std::size_t column = 0;
};

// Parses the expression between the braces of one tag: a path or literal, then parameters.
class ExpressionParser {
 public:
  ExpressionParser(std::string_view text, std::size_t line, std::size_t column)
      : m_text(text), m_line(line), m_column(column) {}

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
    return !(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') &&
           kReserved.find(c) == std::string_view::npos;
  }

  bool atEnd() const { return m_pos >= m_text.size(); }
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
      if (c == '\\' && peek() == quote) {
        literal.literal += quote;
        ++m_pos;
      } else if (c == quote) {
        break;
      } else {
        literal.literal += c;
      }
    }
    if (!literalEndsAt(m_pos)) {
      error("unexpected text after a string");
    }
    return literal;
  }

  // -?[0-9]+(\.[0-9]+)? followed by a literal's end.
  std::optional<Expression> parseNumber() {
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
    if (at + 1 < m_text.size() && m_text[at] == '.' && m_text[at + 1] >= '0' &&
        m_text[at + 1] <= '9') {
      ++at;
      while (at < m_text.size() && m_text[at] >= '0' && m_text[at] <= '9') {
        ++at;
      }
    }
    if (!literalEndsAt(at)) {
      return std::nullopt;
    }
    Expression number;
    number.kind = Expression::Kind::Number;
    number.literal = std::string(m_text.substr(m_pos, at - m_pos));
    m_pos = at;
    return number;
  }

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
        if (!path.parts.empty() || path.scoped || path.data) {
          error("invalid path: .. after a name");
        }
        ++path.parents;
      } else if (!literalSegment && (segment == "." || segment == "this")) {
        if (!first && !(path.parents > 0 && !path.scoped && path.parts.empty())) {
          error("invalid path: " + segment + " after a name");
        }
        path.scoped = true;
      } else {
        path.parts.push_back(std::move(segment));
      }
      first = false;
      if ((peek() == '.' || peek() == '/') && m_pos + 1 < m_text.size() &&
          (isIdChar(m_text[m_pos + 1]) || m_text[m_pos + 1] == '[' || m_text[m_pos + 1] == '.')) {
        ++m_pos;
        continue;
      }
      break;
    }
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

class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : m_text(text) {}

  std::vector<Token> run() {
    while (m_pos < m_text.size()) {
      std::size_t at = m_text.find("{{", m_pos);
      if (at == std::string_view::npos) {
        content(m_text.substr(m_pos));
        break;
      }
      std::size_t backslashes = 0;
      while (backslashes < 2 && at - m_pos > backslashes && m_text[at - 1 - backslashes] == '\\') {
        ++backslashes;
      }
      if (backslashes == 1) {
        // "\{{": the braces and the text up to the next tag are literal text.
        content(m_text.substr(m_pos, at - 1 - m_pos));
        std::size_t next = m_text.find("{{", at + 2);
        std::size_t end = next == std::string_view::npos ? m_text.size() : next;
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
    return std::move(m_tokens);
  }

 private:
  void content(std::string_view text) {
    if (!text.empty()) {
      Token token;
      token.kind = Token::Kind::Content;
      token.text = std::string(text);
      m_tokens.push_back(std::move(token));
    }
  }

  [[noreturn]] void error(std::size_t at, const std::string& message) const {
    auto [line, column] = position(m_text, at);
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
  Close findClose(std::size_t at, std::size_t from, bool triple) const {
    std::size_t pos = from;
    while (pos < m_text.size()) {
      char c = m_text[pos];
      if (c == '"' || c == '\'' || c == '[') {
        char end = c == '[' ? ']' : c;
        std::size_t close = pos + 1;
        while (close < m_text.size() && m_text[close] != end) {
          close += (m_text[close] == '\\' && c != '[') ? 2U : 1U;
        }
        pos = close + 1;
        continue;
      }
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
        bool strip = pos > from && m_text[pos - 1] == '~';
        return {strip ? pos - 1 : pos, pos + 2, strip};
      }
      ++pos;
    }
    error(at, "unclosed tag");
  }

  void tag(std::size_t at) {
    Token token;
    auto [line, column] = position(m_text, at);
    token.line = line;
    token.column = column;
    std::size_t pos = at + 2;
    if (m_text.compare(pos, 2, "{{") == 0) {
      error(at, "unsupported template feature: raw blocks");
    }
    if (pos < m_text.size() && m_text[pos] == '~') {
      token.strip.open = true;
      ++pos;
    }
    char c = pos < m_text.size() ? m_text[pos] : '\0';
    bool triple = false;
    std::size_t exprStart = pos + 1;
    switch (c) {
      case '!': {
        token.kind = Token::Kind::Comment;
        std::size_t end;
        if (m_text.compare(pos, 3, "!--") == 0) {
          // The closing "--" may be the opening one's: "{{!--}}" is a whole comment.
          std::size_t close = m_text.find("--", pos + 1);
          while (close != std::string_view::npos && m_text.compare(close + 2, 2, "}}") != 0 &&
                 m_text.compare(close + 2, 3, "~}}") != 0) {
            close = m_text.find("--", close + 1);
          }
          if (close == std::string_view::npos) {
            error(at, "unclosed comment");
          }
          token.strip.close = m_text[close + 2] == '~';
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
    trimmed.remove_prefix(std::min(trimmed.size(), trimmed.find_first_not_of(" \t\r\n\f\v")));
    if (token.kind == Token::Kind::Else) {
      if (trimmed.find_first_not_of(" \t\r\n\f\v") != std::string_view::npos) {
        error(at, "unsupported template feature: inverse sections");
      }
    } else if (token.kind == Token::Kind::Mustache && token.escaped &&
               trimmed.substr(0, 4) == "else" &&
               (trimmed.size() == 4 ||
                std::string_view(" \t\r\n\f\v").find(trimmed[4]) != std::string_view::npos)) {
      if (trimmed.find_first_not_of(" \t\r\n\f\v", 4) != std::string_view::npos) {
        error(at, "unsupported template feature: chained else");
      }
      token.kind = Token::Kind::Else;
    }
    m_tokens.push_back(std::move(token));
    m_pos = end;
  }

  std::string_view m_text;
  std::size_t m_pos = 0;
  std::vector<Token> m_tokens;
};

bool isBuiltInBlock(const std::string& name) {
  return name == "if" || name == "unless" || name == "with" || name == "each";
}

std::unique_ptr<Program> buildTree(std::vector<Token>& tokens) {
  auto root = std::make_unique<Program>();
  struct Open {
    Node* block;
    Program* body;
  };
  std::vector<Open> open;
  Program* current = root.get();
  for (Token& token : tokens) {
    Node node;
    switch (token.kind) {
      case Token::Kind::Content:
        node.kind = Node::Kind::Content;
        node.original = token.text;
        node.value = std::move(token.text);
        current->body.push_back(std::move(node));
        continue;
      case Token::Kind::Comment:
        node.kind = Node::Kind::Comment;
        node.source = std::move(token.source);
        node.strip = token.strip;
        current->body.push_back(std::move(node));
        continue;
      case Token::Kind::Mustache:
        node.kind = Node::Kind::Mustache;
        node.call = ExpressionParser(token.text, token.line, token.column).parseCall();
        node.escaped = token.escaped;
        node.strip = token.strip;
        node.source = std::move(token.source);
        node.line = token.line;
        node.column = token.column;
        current->body.push_back(std::move(node));
        continue;
      case Token::Kind::Open: {
        node.kind = Node::Kind::Block;
        node.call = ExpressionParser(token.text, token.line, token.column).parseCall();
        const Expression& head = node.call.head;
        if (!head.isHelperName() || !isBuiltInBlock(head.parts[0])) {
          fail(token.line, token.column,
               "unsupported template feature: block helper " +
                   (head.isHelperName() ? "'" + head.parts[0] + "'"
                                        : std::string("without a helper name")) +
                   " (available: if, unless, with, each)");
        }
        if (node.call.params.size() != 1) {
          fail(token.line, token.column,
               head.parts[0] == "each" ? "Must pass iterator to #each"
                                       : "#" + head.parts[0] + " requires exactly one argument");
        }
        if (open.size() >= kMaxDepth) {
          fail(token.line, token.column,
               "blocks nested more than " + std::to_string(kMaxDepth) + " deep");
        }
        node.openStrip = token.strip;
        node.source = std::move(token.source);
        node.line = token.line;
        node.column = token.column;
        node.program = std::make_unique<Program>();
        current->body.push_back(std::move(node));
        Node* block = &current->body.back();
        open.push_back({block, block->program.get()});
        current = block->program.get();
        continue;
      }
      case Token::Kind::Else: {
        if (open.empty() || open.back().block->inverse) {
          fail(token.line, token.column,
               open.empty() ? "{{else}} outside a block" : "a second {{else}} in a block");
        }
        Node* block = open.back().block;
        block->inverseStrip = token.strip;
        block->inverse = std::make_unique<Program>();
        current = block->inverse.get();
        continue;
      }
      case Token::Kind::Close: {
        Call close = ExpressionParser(token.text, token.line, token.column).parseCall();
        if (open.empty()) {
          fail(token.line, token.column, "closing tag without a block: " + token.source);
        }
        Node* block = open.back().block;
        if (!close.head.isHelperName() || !close.params.empty() ||
            close.head.parts[0] != block->call.head.parts[0]) {
          fail(token.line, token.column,
               block->call.head.parts[0] + " doesn't match " +
                   (close.head.parts.empty() ? "" : close.head.parts[0]));
        }
        block->closeStrip = token.strip;
        open.pop_back();
        current = open.empty() ? root.get()
                               : (open.back().block->inverse ? open.back().block->inverse.get()
                                                             : open.back().body);
        continue;
      }
    }
  }
  if (!open.empty()) {
    const Node* block = open.back().block;
    fail(block->line, block->column, "unclosed block " + block->source);
  }
  return root;
}

// White-space control, after the reference engine: "~" strips white space next to a tag;
// a block tag, {{else}} or a comment alone on its line takes the line with it.
class WhitespaceControl {
 public:
  struct StripInfo {
    bool valid = false;
    bool open = false;
    bool close = false;
    bool openStandalone = false;
    bool closeStandalone = false;
    bool inlineStandalone = false;
  };

  void program(Program& program, bool isRoot) {
    auto& body = program.body;
    for (std::size_t i = 0; i < body.size(); ++i) {
      StripInfo strip = accept(body[i]);
      if (!strip.valid) {
        continue;
      }
      bool prevSpace = isPrevWhitespace(body, i, isRoot);
      bool nextSpace = isNextWhitespace(body, i, isRoot);
      bool openStandalone = strip.openStandalone && prevSpace;
      bool closeStandalone = strip.closeStandalone && nextSpace;
      bool inlineStandalone = strip.inlineStandalone && prevSpace && nextSpace;
      if (strip.close) {
        omitRight(body, i, true);
      }
      if (strip.open) {
        omitLeft(body, i, true);
      }
      if (inlineStandalone) {
        omitRight(body, i, false);
        omitLeft(body, i, false);
      }
      Node& current = body[i];
      if (openStandalone) {
        omitRight(current.program->body, std::nullopt, false);
        omitLeft(body, i, false);
      }
      if (closeStandalone) {
        omitRight(body, i, false);
        omitLeft((current.inverse ? current.inverse : current.program)->body, std::nullopt, false);
      }
    }
  }

 private:
  StripInfo accept(Node& node) {
    StripInfo info;
    switch (node.kind) {
      case Node::Kind::Content:
        return info;
      case Node::Kind::Mustache:
        info.valid = true;
        info.open = node.strip.open;
        info.close = node.strip.close;
        return info;
      case Node::Kind::Comment:
        info.valid = true;
        info.inlineStandalone = true;
        info.open = node.strip.open;
        info.close = node.strip.close;
        return info;
      case Node::Kind::Block:
        return block(node);
    }
    return info;
  }

  StripInfo block(Node& node) {
    program(*node.program, false);
    if (node.inverse) {
      program(*node.inverse, false);
    }
    auto& body = node.program->body;
    StripInfo info;
    info.valid = true;
    info.open = node.openStrip.open;
    info.close = node.closeStrip.close;
    info.openStandalone = isNextWhitespace(body, std::nullopt, false);
    info.closeStandalone =
        isPrevWhitespace((node.inverse ? node.inverse : node.program)->body, std::nullopt, false);
    if (node.openStrip.close) {
      omitRight(body, std::nullopt, true);
    }
    if (node.inverse) {
      auto& inverse = node.inverse->body;
      if (node.inverseStrip.open) {
        omitLeft(body, std::nullopt, true);
      }
      if (node.inverseStrip.close) {
        omitRight(inverse, std::nullopt, true);
      }
      if (node.closeStrip.open) {
        omitLeft(inverse, std::nullopt, true);
      }
      if (isPrevWhitespace(body, std::nullopt, false) &&
          isNextWhitespace(inverse, std::nullopt, false)) {
        omitLeft(body, std::nullopt, false);
        omitRight(inverse, std::nullopt, false);
      }
    } else if (node.closeStrip.open) {
      omitLeft(body, std::nullopt, true);
    }
    return info;
  }

  // `i` absent: the end of the body (the reference's "undefined" index and root flag).
  static bool isPrevWhitespace(const std::vector<Node>& body, std::optional<std::size_t> i,
                               bool isRoot) {
    std::size_t index = i.value_or(body.size());
    if (index == 0) {
      return isRoot;
    }
    const Node& prev = body[index - 1];
    if (prev.kind != Node::Kind::Content) {
      return false;
    }
    bool sibling = index >= 2;
    if (sibling || !isRoot) {
      return endsWithBreakAndSpace(prev.original);
    }
    return allSpace(prev.original) || endsWithBreakAndSpace(prev.original);
  }

  static bool isNextWhitespace(const std::vector<Node>& body, std::optional<std::size_t> i,
                               bool isRoot) {
    std::size_t index = i ? *i + 1 : 0;
    if (index >= body.size()) {
      return isRoot;
    }
    const Node& next = body[index];
    if (next.kind != Node::Kind::Content) {
      return false;
    }
    bool sibling = index + 1 < body.size();
    if (sibling || !isRoot) {
      return startsWithSpaceAndBreak(next.original);
    }
    return allSpace(next.original) || startsWithSpaceAndBreak(next.original);
  }

  static void omitRight(std::vector<Node>& body, std::optional<std::size_t> i, bool multiple) {
    std::size_t index = i ? *i + 1 : 0;
    if (index >= body.size() || body[index].kind != Node::Kind::Content) {
      return;
    }
    Node& current = body[index];
    if (!multiple && current.rightStripped) {
      return;
    }
    std::size_t cut = 0;
    if (multiple) {
      cut = spacePrefix(current.value);
    } else {
      // /^[ \t]*\r?\n?/
      while (cut < current.value.size() &&
             (current.value[cut] == ' ' || current.value[cut] == '\t')) {
        ++cut;
      }
      if (cut < current.value.size() && current.value[cut] == '\r' &&
          cut + 1 < current.value.size() && current.value[cut + 1] == '\n') {
        cut += 2;
      } else if (cut < current.value.size() && current.value[cut] == '\n') {
        ++cut;
      }
    }
    current.value.erase(0, cut);
    current.rightStripped = cut > 0;
  }

  static bool omitLeft(std::vector<Node>& body, std::optional<std::size_t> i, bool multiple) {
    std::size_t index = i ? *i : body.size();
    if (index == 0 || body[index - 1].kind != Node::Kind::Content) {
      return false;
    }
    Node& current = body[index - 1];
    if (!multiple && current.leftStripped) {
      return false;
    }
    std::size_t start;
    if (multiple) {
      start = spaceSuffixStart(current.value);
    } else {
      start = current.value.size();
      while (start > 0 && (current.value[start - 1] == ' ' || current.value[start - 1] == '\t')) {
        --start;
      }
    }
    bool changed = start < current.value.size();
    current.value.erase(start);
    current.leftStripped = changed;
    return changed;
  }
};

}  // namespace

std::unique_ptr<Program> parseTemplate(std::string_view text) {
  std::vector<Token> tokens = Tokenizer(text).run();
  std::unique_ptr<Program> program = buildTree(tokens);
  WhitespaceControl().program(*program, true);
  return program;
}

}  // namespace ostrevane::cli::templates::handlebars

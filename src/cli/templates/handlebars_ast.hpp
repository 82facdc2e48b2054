#pragma once

// The syntax tree of a compiled template (internal to the template engine).

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ostrevane::cli::templates::handlebars {

struct Expression {
  enum class Kind { Path, String, Number, Boolean, Null, Undefined };
  Kind kind = Kind::Path;
  std::string literal;  // String: the text; Number: the digits; Boolean: "true"/"false"
  // Path only:
  bool data = false;        // "@name"
  std::size_t parents = 0;  // leading "../" count
  bool scoped = false;      // "this", "./" or "this." prefix: never a helper
  std::vector<std::string> parts;

  // A single plain name, which may name a helper.
  bool isHelperName() const {
    return kind == Kind::Path && !data && parents == 0 && !scoped && parts.size() == 1;
  }
};

struct Call {
  Expression head;
  std::vector<Expression> params;
};

struct Strip {
  bool open = false;   // "~" after the opening braces: strip white space before the tag
  bool close = false;  // "~" before the closing braces: strip white space after the tag
};

struct Program;

struct Node {
  enum class Kind { Content, Mustache, Block, Comment };
  Kind kind = Kind::Content;

  // Content: `original` as written, `value` after white-space control.
  std::string original;
  std::string value;
  bool leftStripped = false;
  bool rightStripped = false;

  // Mustache, Block (the opening tag) and Comment:
  std::string source;  // the tag as written
  std::size_t line = 0;
  std::size_t column = 0;
  Strip strip;  // Mustache and Comment

  // Mustache and Block:
  Call call;
  bool escaped = true;

  // Block:
  std::unique_ptr<Program> program;
  std::unique_ptr<Program> inverse;  // null without {{else}}
  Strip openStrip;
  Strip inverseStrip;
  Strip closeStrip;
};

struct Program {
  std::vector<Node> body;
};

// Parses a template and applies the language's white-space control. Throws TemplateError.
std::unique_ptr<Program> parseTemplate(std::string_view text);

// Throws TemplateError "inline:<line>:<column>: <message>" for a fault in the template's text.
[[noreturn]] void fail(std::size_t line, std::size_t column, const std::string& message);

}  // namespace ostrevane::cli::templates::handlebars

#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cli/templates/handlebars_ast.hpp"

namespace ostrevane::cli::templates::handlebars {

// One piece of a template's text: literal text or one tag between braces.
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

// The template's text cut into literal text and tags, with each tag's position. Faults in the
// tags' framing fail (TemplateError); the expressions inside are parsed later.
std::vector<Token> tokenize(std::string_view text);

}  // namespace ostrevane::cli::templates::handlebars

#pragma once

#include <cstddef>
#include <string_view>

#include "cli/templates/handlebars_ast.hpp"

namespace ostrevane::cli::templates::handlebars {

// The expression between the braces of one tag, found at `line` and `column`: a path or
// literal, then parameters. Faults fail (TemplateError) at that position.
Call parseCall(std::string_view text, std::size_t line, std::size_t column);

}  // namespace ostrevane::cli::templates::handlebars

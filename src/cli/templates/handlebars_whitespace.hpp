#pragma once

#include "cli/templates/handlebars_ast.hpp"

namespace ostrevane::cli::templates::handlebars {

// White-space control, after the reference engine: "~" strips white space next to a tag;
// a block tag, {{else}} or a comment alone on its line takes the line with it. Rewrites the
// content nodes of the whole tree.
void controlWhitespace(Program& root);

}  // namespace ostrevane::cli::templates::handlebars

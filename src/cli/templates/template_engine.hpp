#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/templates/template_value.hpp"

namespace ostrevane::cli::templates {

// A template that does not compile, or a failure while applying one (a helper's failure
// included). The message starts with "inline:<line>:<column>: " naming the tag.
class TemplateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a helper is called with.
struct HelperCall {
  std::string_view name;
  // The first parameter, or the current context when the call has none.
  const TemplateValue& context;
  const std::vector<TemplateValue>& params;
  // The template text of the call: for a plain tag the tag itself, e.g. "{{env.X}}".
  std::string_view block;
};

// A helper's body; it reports a failure by throwing.
using TemplateHelper = std::function<TemplateValue(const HelperCall&)>;

namespace handlebars {
struct Program;
}

// A compiled template; shares nothing with the engine once compiled.
class CompiledTemplate {
 public:
  CompiledTemplate(
      std::shared_ptr<const handlebars::Program> program,
      std::shared_ptr<const std::map<std::string, TemplateHelper, std::less<>>> helpers);

  // Applies the template to `model`. Throws TemplateError.
  std::string apply(const TemplateValue& model) const;

 private:
  std::shared_ptr<const handlebars::Program> m_program;
  std::shared_ptr<const std::map<std::string, TemplateHelper, std::less<>>> m_helpers;
};

// A subset of the Handlebars template language, written here because no packaged engine
// offers it. Supported: text; {{path}} (HTML-escaped: & < > " ' ` = become &amp; &lt; &gt;
// &quot; &#x27; &#x60; &#x3D;), {{{path}}} and {{&path}} (unescaped); paths with ".", "/",
// "this", "../", [literal] segments and @index, @key, @first, @last, @root; helper calls
// with string, number, boolean, null and path parameters; the blocks #if, #unless, #with,
// #each with {{else}}; comments {{! }} and {{!-- --}}; "~" white-space control and the
// removal of lines holding only a block tag or a comment; "\{{" for literal braces.
// Partials, sub-expressions, hash arguments, block parameters, decorators, raw blocks,
// inverse sections, chained else and other block helpers fail to compile as unsupported.
//
// A tag whose name is neither a helper nor a present (non-null) value of the model calls
// the helper "helperMissing" when one is registered; without one such a tag gives "" (and
// a helper call with parameters fails with Missing helper: "name").
class TemplateEngine {
 public:
  TemplateEngine();

  // Registers (or replaces) the helper `name`; "helperMissing" is the reserved name above.
  TemplateEngine& registerHelper(std::string name, TemplateHelper helper);

  // Compiles a template given as text. Throws TemplateError.
  CompiledTemplate compileInline(std::string_view text) const;

 private:
  std::shared_ptr<std::map<std::string, TemplateHelper, std::less<>>> m_helpers;
};

// The template language's HTML escaping of `text`.
std::string escapeHtml(std::string_view text);

}  // namespace ostrevane::cli::templates

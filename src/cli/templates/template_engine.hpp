#pragma once

#include <cstddef>
#include <cstdint>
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

// Bounds on one application of a template, so that no template can run or grow without end.
struct RenderLimits {
  // A million steps: a template that reads a few variables of an environment of some hundred
  // takes about a thousand, an #each over all of them with a few tags inside some thousands;
  // a million still ends well within a second.
  static constexpr std::size_t kDefaultMaxSteps = 1'000'000;

  // The most bytes that the output may hold.
  std::size_t maxOutput = SIZE_MAX;
  // The most steps: one for each tag, text and comment rendered, for each pass of an #each
  // and for each member of an object that a path looks through; text that a step reads or
  // copies (a literal, a name, a helper's parameter) adds one for every 64 bytes.
  std::size_t maxSteps = kDefaultMaxSteps;
};

// Applying a template passed a bound of RenderLimits. The message starts with
// "inline:<line>:<column>: " naming the tag where it happened.
class TemplateLimitError : public TemplateError {
 public:
  enum class Bound { output, steps };
  TemplateLimitError(Bound bound, std::size_t reached, const std::string& message)
      : TemplateError(message), m_bound(bound), m_reached(reached) {}
  Bound bound() const { return m_bound; }
  // For the output, the bytes that it would have held had rendering gone on to the end of the
  // tag; for the steps, the limit.
  std::size_t reached() const { return m_reached; }

 private:
  Bound m_bound;
  std::size_t m_reached;
};

// What a helper is called with.
struct HelperCall {
  std::string_view name;
  // The first parameter, or the current context when the call has none.
  const TemplateValue& context;
  // The parameters' values (never null pointers; a path that finds nothing gives a null value).
  const std::vector<const TemplateValue*>& params;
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

  // Applies the template to `model`, within `limits`. Throws TemplateError, and
  // TemplateLimitError as soon as a bound is passed.
  std::string apply(const TemplateValue& model, const RenderLimits& limits = {}) const;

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

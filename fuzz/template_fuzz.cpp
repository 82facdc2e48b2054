// Feeds arbitrary bytes, as an option-value template, to the template compiler, and applies what
// compiles to a small model with helpers, within small bounds on output and steps. Any failure
// must be a TemplateError, and the bounds must hold. The model's lists and objects have several
// members, so that nested blocks multiply the work until one of the bounds ends it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/templates/template_engine.hpp"

namespace {

using ostrevane::cli::templates::HelperCall;
using ostrevane::cli::templates::RenderLimits;
using ostrevane::cli::templates::TemplateEngine;
using ostrevane::cli::templates::TemplateError;
using ostrevane::cli::templates::TemplateLimitError;
using ostrevane::cli::templates::TemplateValue;

// Small enough that a few nested blocks reach them, and every input runs in milliseconds.
constexpr RenderLimits kLimits{.maxOutput = 4096, .maxSteps = 20'000};

const TemplateValue& model() {
  using List = TemplateValue::List;
  using Object = TemplateValue::Object;
  static const TemplateValue kModel(Object{
      {"env", TemplateValue(Object{{"HOME", TemplateValue("/home/<a&b>")},
                                   {"PATH", TemplateValue("/usr/bin:/bin")},
                                   {"EMPTY", TemplateValue("")},
                                   {"N", TemplateValue("3")}})},
      {"list", TemplateValue(List{TemplateValue(TemplateValue::Number{"-1.5"}),
                                  TemplateValue("two"), TemplateValue(true), TemplateValue(),
                                  TemplateValue(List{TemplateValue("a"), TemplateValue("b")}),
                                  TemplateValue(Object{{"name", TemplateValue("x")}})})},
      {"nested",
       TemplateValue(Object{{"flag", TemplateValue(true)},
                            {"none", TemplateValue()},
                            {"text", TemplateValue("\"'`=")},
                            {"zero", TemplateValue(TemplateValue::Number{"0"})},
                            {"items", TemplateValue(List{TemplateValue("a"), TemplateValue("b"),
                                                         TemplateValue("c")})}})}});
  return kModel;
}

const TemplateEngine& engine() {
  static const TemplateEngine kEngine = [] {
    TemplateEngine engine;
    engine.registerHelper("upper", [](const HelperCall& call) {
      std::string text = call.context.toText();
      for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
          c = static_cast<char>(c - 'a' + 'A');
        }
      }
      return TemplateValue(text);
    });
    engine.registerHelper("fail", [](const HelperCall&) -> TemplateValue {
      throw std::runtime_error("a helper's own failure");
    });
    engine.registerHelper("helperMissing", [](const HelperCall& call) {
      return TemplateValue(std::string(call.block));
    });
    return engine;
  }();
  return kEngine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const std::string output = engine().compileInline(text).apply(model(), kLimits);
    if (output.size() > kLimits.maxOutput) {
      __builtin_trap();
    }
  } catch (const TemplateLimitError& error) {
    // The output bound names a length past the limit; the step bound names the limit.
    const bool output = error.bound() == TemplateLimitError::Bound::output;
    if (output ? error.reached() <= kLimits.maxOutput : error.reached() != kLimits.maxSteps) {
      __builtin_trap();
    }
  } catch (const TemplateError&) {
  }
  return 0;
}

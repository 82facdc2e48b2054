// Feeds arbitrary bytes, as an option-value template, to the template compiler, and applies what
// compiles to a small model with helpers. Any failure must be a TemplateError. The model holds
// no list or object with more than one member, so that nested blocks cannot multiply the work.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/templates/template_engine.hpp"

namespace {

using ostrevane::cli::templates::HelperCall;
using ostrevane::cli::templates::TemplateEngine;
using ostrevane::cli::templates::TemplateError;
using ostrevane::cli::templates::TemplateValue;

const TemplateValue& model() {
  static const TemplateValue kModel(TemplateValue::Object{
      {"env", TemplateValue(TemplateValue::Object{{"HOME", TemplateValue("/home/<a&b>")}})},
      {"list", TemplateValue(TemplateValue::List{TemplateValue(TemplateValue::Number{"-1.5"})})},
      {"nested", TemplateValue(TemplateValue::Object{{"flag", TemplateValue(true)},
                                                     {"none", TemplateValue()},
                                                     {"text", TemplateValue("\"'`=")}})}});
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
    static_cast<void>(engine().compileInline(text).apply(model()));
  } catch (const TemplateError&) {
  }
  return 0;
}

/*
 * Implements member lookup, text output and truth testing for template values by trying each
 * alternative in turn; null matches none and falls through to the last return.
 */
#include "cli/templates/template_value.hpp"

#include <string_view>

namespace ostrevane::cli::templates {

const TemplateValue* TemplateValue::member(const std::string& name) const {
  if (const Object* object = asObject()) {
    // Members are searched in order, so the first of two equal keys wins.
    for (const auto& [key, value] : *object) {
      if (key == name) {
        return &value;
      }
    }
  }
  return nullptr;
}

std::string TemplateValue::toText() const {
  if (const bool* value = asBool()) {
    return *value ? "true" : "false";
  }
  if (const Number* number = asNumber()) {
    return number->text;
  }
  if (const std::string* text = asText()) {
    return *text;
  }
  if (const List* list = asList()) {
    std::string text;
    for (std::size_t i = 0; i < list->size(); ++i) {
      // A null item gives an empty text but keeps its comma: 1, null, 2 becomes "1,,2".
      text += (i > 0 ? "," : "") + (*list)[i].toText();
    }
    return text;
  }
  if (asObject() != nullptr) {
    return "[object Object]";
  }
  return "";
}

bool TemplateValue::truthy() const {
  if (const bool* value = asBool()) {
    return *value;
  }
  if (const Number* number = asNumber()) {
    // Zero in any literal form: a mantissa of only zeros (the exponent does not matter).
    std::string_view mantissa(number->text);
    mantissa = mantissa.substr(0, mantissa.find_first_of("eE"));
    // "0.0e5" has the mantissa "0.0" and is false; "-0.5" is true because of its 5.
    return mantissa.find_first_not_of("+-0.") != std::string_view::npos;
  }
  if (const std::string* text = asText()) {
    return !text->empty();
  }
  if (const List* list = asList()) {
    return !list->empty();
  }
  return asObject() != nullptr;
}

}  // namespace ostrevane::cli::templates

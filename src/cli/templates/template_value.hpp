#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace ostrevane::cli::templates {

// A plain JSON-like value of a template model: null, boolean, number (kept as its
// literal text), text, list or object (members in insertion order).
class TemplateValue {
 public:
  struct Number {
    std::string text;
    friend bool operator==(const Number&, const Number&) = default;
  };
  using List = std::vector<TemplateValue>;
  using Object = std::vector<std::pair<std::string, TemplateValue>>;

  TemplateValue() = default;
  TemplateValue(bool value) : m_value(value) {}  // NOLINT(google-explicit-constructor)
  TemplateValue(std::string text) : m_value(std::move(text)) {}    // NOLINT
  TemplateValue(const char* text) : m_value(std::string(text)) {}  // NOLINT
  TemplateValue(Number number) : m_value(std::move(number)) {}     // NOLINT
  TemplateValue(List list) : m_value(std::move(list)) {}           // NOLINT
  TemplateValue(Object object) : m_value(std::move(object)) {}     // NOLINT

  bool isNull() const { return std::holds_alternative<std::monostate>(m_value); }
  const bool* asBool() const { return std::get_if<bool>(&m_value); }
  const Number* asNumber() const { return std::get_if<Number>(&m_value); }
  const std::string* asText() const { return std::get_if<std::string>(&m_value); }
  const List* asList() const { return std::get_if<List>(&m_value); }
  const Object* asObject() const { return std::get_if<Object>(&m_value); }

  // The member named `name` of an object, or null when there is none (or this is no object).
  const TemplateValue* member(const std::string& name) const;

  // The value as a template writes it, by the template language's rule: null gives "",
  // booleans "true"/"false", numbers their text, lists their items' texts joined by ",",
  // objects "[object Object]".
  std::string toText() const;

  // False for null, false, "", a number zero and an empty list; true otherwise.
  bool truthy() const;

  friend bool operator==(const TemplateValue&, const TemplateValue&) = default;

 private:
  std::variant<std::monostate, bool, Number, std::string, List, Object> m_value;
};

}  // namespace ostrevane::cli::templates

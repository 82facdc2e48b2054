#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ostrevane::core {

// The text form of a value record: its name, then its fields as name=value joined by ", "
// inside parentheses, e.g. "TestCountParam(label=a, successful=1, failed=0, skipped=2)".
class RecordText {
 public:
  explicit RecordText(std::string_view recordName) : m_text(recordName) { m_text += '('; }

  RecordText& field(std::string_view name, std::string_view value) {
    if (m_fields++ > 0) {
      m_text += ", ";
    }
    m_text += name;
    m_text += '=';
    m_text += value;
    return *this;
  }

  std::string str() const { return m_text + ')'; }

 private:
  std::string m_text;
  int m_fields = 0;
};

// A list's text form: its elements' text forms in brackets, joined by ", ".
template <typename T>
std::string listText(const std::vector<T>& elements) {
  std::string text = "[";
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (i > 0) {
      text += ", ";
    }
    text += elements[i].toString();
  }
  return text + ']';
}

}  // namespace ostrevane::core

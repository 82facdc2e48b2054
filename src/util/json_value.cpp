/*
 * Keeps object members in a vector searched from the front, and renders trees for messages.
 * Insertion order is therefore kept and counts in comparison, and of several members with one name
 * the first is found. displayText walks the tree recursively into one string.
 */
#include "util/json_value.hpp"

#include "util/double_text.hpp"
#include "util/json_text.hpp"

namespace ostrevane::util {

JsonObject::JsonObject(std::initializer_list<Member> members) : m_members(members) {}

const JsonValue* JsonObject::find(std::string_view name) const noexcept {
  for (const auto& member : m_members) {
    if (member.first == name) {
      return &member.second;
    }
  }
  return nullptr;
}

JsonValue* JsonObject::find(std::string_view name) noexcept {
  for (auto& member : m_members) {
    if (member.first == name) {
      return &member.second;
    }
  }
  return nullptr;
}

// May reallocate the members, so pointers obtained from find earlier must not be used afterwards.
void JsonObject::pushBack(std::string name, JsonValue value) {
  m_members.push_back(Member{std::move(name), std::move(value)});
}

// An existing member keeps its position: with a and b present, assigning a leaves the order a, b.
void JsonObject::insertOrAssign(std::string_view name, JsonValue value) {
  if (JsonValue* existing = find(name)) {
    *existing = std::move(value);
  } else {
    m_members.push_back(Member{std::string(name), std::move(value)});
  }
}

bool JsonObject::operator==(const JsonObject& other) const { return m_members == other.m_members; }

namespace {

// Adds no quotes or escapes and shows null members, unlike the JSON text forms: a null member a
// and a member b holding 1 and "x" give {a=null, b=[1, x]}.
void appendDisplayText(std::string& out, const JsonValue& value) {
  struct Visitor {
    std::string& out;
    void operator()(std::nullptr_t) const { out += "null"; }
    void operator()(bool b) const { out += b ? "true" : "false"; }
    void operator()(std::int64_t i) const { out += std::to_string(i); }
    void operator()(double d) const { out += doubleText(d); }
    void operator()(const std::string& s) const { out += s; }
    void operator()(const JsonArray& a) const {
      out += '[';
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (i > 0) {
          out += ", ";
        }
        appendDisplayText(out, a[i]);
      }
      out += ']';
    }
    void operator()(const JsonObject& o) const {
      out += '{';
      bool first = true;
      for (const auto& [name, member] : o) {
        if (!first) {
          out += ", ";
        }
        first = false;
        out += name;
        out += '=';
        appendDisplayText(out, member);
      }
      out += '}';
    }
  };
  std::visit(Visitor{out}, value.storage());
}

}  // namespace

std::string displayText(const JsonValue& value) {
  std::string out;
  appendDisplayText(out, value);
  return out;
}

}  // namespace ostrevane::util

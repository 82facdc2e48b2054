#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ostrevane::util {

class JsonValue;

// A JSON array of the tree.
using JsonArray = std::vector<JsonValue>;

// A JSON object of the tree: members in the order they were added. Names are expected to
// be unique; `pushBack` does not check (writers and readers check where it matters).
class JsonObject {
 public:
  // A name and its value (`first` and `second`, as a map's entries have them).
  struct Member;
  using iterator = std::vector<Member>::iterator;
  using const_iterator = std::vector<Member>::const_iterator;

  // The special members are defined below, where Member is complete (clang instantiates
  // them eagerly).
  JsonObject();
  JsonObject(std::initializer_list<Member> members);
  JsonObject(const JsonObject& other);
  JsonObject(JsonObject&& other) noexcept;
  JsonObject& operator=(const JsonObject& other);
  JsonObject& operator=(JsonObject&& other) noexcept;
  ~JsonObject();

  // The value of member `name`, or null when there is no such member.
  const JsonValue* find(std::string_view name) const noexcept;
  JsonValue* find(std::string_view name) noexcept;

  // Appends a member without looking for an earlier one of the same name.
  void pushBack(std::string name, JsonValue value);
  // Replaces the value of member `name` in place, or appends the member.
  void insertOrAssign(std::string_view name, JsonValue value);

  std::size_t size() const noexcept;
  bool empty() const noexcept;
  void reserve(std::size_t n);
  iterator begin() noexcept;
  iterator end() noexcept;
  const_iterator begin() const noexcept;
  const_iterator end() const noexcept;

  // Equal when the members are equal in the same order.
  bool operator==(const JsonObject& other) const;

 private:
  std::vector<Member> m_members;
};

// One JSON value of the tree. Whole numbers stay signed 64-bit integers apart from
// double-precision numbers, as the writers of the codecs produce them.
class JsonValue {
 public:
  using Storage =
      std::variant<std::nullptr_t, bool, std::int64_t, double, std::string, JsonArray, JsonObject>;

  JsonValue() noexcept : m_storage(nullptr) {}
  JsonValue(std::nullptr_t) noexcept : m_storage(nullptr) {}
  JsonValue(bool b) noexcept : m_storage(b) {}
  JsonValue(std::int64_t i) noexcept : m_storage(i) {}
  JsonValue(int i) noexcept : m_storage(static_cast<std::int64_t>(i)) {}
  JsonValue(double d) noexcept : m_storage(d) {}
  JsonValue(std::string s) noexcept : m_storage(std::move(s)) {}
  JsonValue(std::string_view s) : m_storage(std::string(s)) {}
  JsonValue(const char* s) : m_storage(std::string(s)) {}
  JsonValue(JsonArray a) noexcept : m_storage(std::move(a)) {}
  JsonValue(JsonObject o) noexcept : m_storage(std::move(o)) {}

  bool isNull() const noexcept { return std::holds_alternative<std::nullptr_t>(m_storage); }
  bool isBool() const noexcept { return std::holds_alternative<bool>(m_storage); }
  bool isInt() const noexcept { return std::holds_alternative<std::int64_t>(m_storage); }
  bool isDouble() const noexcept { return std::holds_alternative<double>(m_storage); }
  bool isString() const noexcept { return std::holds_alternative<std::string>(m_storage); }
  bool isArray() const noexcept { return std::holds_alternative<JsonArray>(m_storage); }
  bool isObject() const noexcept { return std::holds_alternative<JsonObject>(m_storage); }

  // Accessors of the held kind; they throw std::bad_variant_access for another kind.
  bool asBool() const { return std::get<bool>(m_storage); }
  std::int64_t asInt() const { return std::get<std::int64_t>(m_storage); }
  double asDouble() const { return std::get<double>(m_storage); }
  const std::string& asString() const { return std::get<std::string>(m_storage); }
  const JsonArray& asArray() const { return std::get<JsonArray>(m_storage); }
  JsonArray& asArray() { return std::get<JsonArray>(m_storage); }
  const JsonObject& asObject() const { return std::get<JsonObject>(m_storage); }
  JsonObject& asObject() { return std::get<JsonObject>(m_storage); }

  const Storage& storage() const noexcept { return m_storage; }

  bool operator==(const JsonValue& other) const = default;

 private:
  Storage m_storage;
};

struct JsonObject::Member {
  std::string first;
  JsonValue second;
  bool operator==(const Member&) const = default;
};

inline JsonObject::JsonObject() = default;
inline JsonObject::JsonObject(const JsonObject& other) = default;
inline JsonObject::JsonObject(JsonObject&& other) noexcept = default;
inline JsonObject& JsonObject::operator=(const JsonObject& other) = default;
inline JsonObject& JsonObject::operator=(JsonObject&& other) noexcept = default;
inline JsonObject::~JsonObject() = default;
inline std::size_t JsonObject::size() const noexcept { return m_members.size(); }
inline bool JsonObject::empty() const noexcept { return m_members.empty(); }
inline void JsonObject::reserve(std::size_t n) { m_members.reserve(n); }
inline JsonObject::iterator JsonObject::begin() noexcept { return m_members.begin(); }
inline JsonObject::iterator JsonObject::end() noexcept { return m_members.end(); }
inline JsonObject::const_iterator JsonObject::begin() const noexcept { return m_members.begin(); }
inline JsonObject::const_iterator JsonObject::end() const noexcept { return m_members.end(); }

// The value as a message shows it (the form the repeated-key message uses): text as it is,
// numbers and booleans as their literals, null as null, arrays as "[a, b]" and objects as
// "{name=value, ...}".
std::string displayText(const JsonValue& value);

}  // namespace ostrevane::util

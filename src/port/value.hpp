#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "port/uuid.hpp"

namespace ostrevane::port {

template <typename V>
class ValueFactory;
class Submitter;

// Proof that a value is being made by its factory: only factories (and `Submitter::of`,
// which builds its text itself) can create one, so values exist only through them.
class ValueKey {
 private:
  ValueKey() = default;
  template <typename V>
  friend class ValueFactory;
  friend class Submitter;
};

namespace detail {
inline const std::string& primitiveText(const std::string& value) { return value; }
inline std::string primitiveText(const Uuid& value) { return value.toString(); }
inline std::string primitiveText(std::int64_t value) { return std::to_string(value); }
}  // namespace detail

// Base of every value type: one wrapped primitive (text, Uuid or std::int64_t), immutable.
// `Derived` supplies `static const ValueFactory<Derived>& factory()`. Values of different
// types never compare: there is no operator== between them.
//
// Declaring a value type (in any layer at or above port):
//   class OrgId final : public port::Value<OrgId, std::string> {
//    public:
//     using Value::Value;
//     static const port::ValueFactory<OrgId>& factory();  // e.g. nonEmptyTextFactory<OrgId>(name)
//   };
template <typename Derived, typename P>
class Value {
 public:
  using Primitive = P;

  Value(ValueKey, P value) : m_value(std::move(value)) {}

  const P& value() const noexcept { return m_value; }

  // The text form: text unchanged, a UUID in canonical form, an integer in decimal.
  std::string toString() const { return detail::primitiveText(m_value); }

  bool operator==(const Value& other) const { return m_value == other.m_value; }

  // Shortcuts for the operations of the type's factory.
  static Derived of(P value) { return Derived::factory().of(std::move(value)); }
  static Derived parse(std::string_view text) { return Derived::factory().parse(text); }
  static std::optional<Derived> ofOrNull(P value) {
    return Derived::factory().ofOrNull(std::move(value));
  }
  static std::string show(const Derived& value) { return Derived::factory().show(value); }

 private:
  P m_value;
};

// Hash of a value: the hash of its wrapped primitive (for unordered containers).
struct ValueHash {
  template <typename V>
  std::size_t operator()(const V& value) const noexcept {
    return std::hash<typename V::Primitive>{}(value.value());
  }
};

}  // namespace ostrevane::port

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "port/uuid.hpp"
#include "port/validations.hpp"
#include "port/value.hpp"
#include "text/error_kinds.hpp"

namespace ostrevane::port {

// Reads decimal digits with an optional leading "-" or "+" within the signed 64-bit range.
// Throws NumberFormat "For input string: \"" + text + "\"" otherwise.
std::int64_t parseLong(std::string_view text);

// A value whose wrapped primitive may be read (every value type but the secret ApiKey).
template <typename V>
concept Showable = requires(const V& value) {
  value.value();
};

// The one factory of a value type V: a shared immutable object made of a rule (optional),
// read (text to primitive), write (primitive to text) and construct (primitive to value).
// Every failure of `of` and `parse` becomes one InvalidArgument whose message is
// qualifiedName + ": " + the caught error's kind name + " " + its message.
template <typename V>
class ValueFactory {
 public:
  using Primitive = typename V::Primitive;
  using Rule = std::function<void(const Primitive&)>;
  using Read = std::function<Primitive(std::string_view)>;
  using Write = std::function<std::string(const Primitive&)>;
  using Construct = std::function<V(ValueKey, Primitive)>;

  // `construct` defaults to wrapping the primitive unchanged; `rule` may be empty.
  ValueFactory(std::string qualifiedName, Rule rule, Read read, Write write,
               Construct construct = {})
      : m_qualifiedName(std::move(qualifiedName)),
        m_rule(std::move(rule)),
        m_read(std::move(read)),
        m_write(std::move(write)),
        m_construct(std::move(construct)) {}

  // The type's qualified name as messages show it, e.g. "ostrevane.port.OrgId".
  const std::string& qualifiedName() const noexcept { return m_qualifiedName; }

  // The rule, then construct.
  V of(Primitive primitive) const {
    return guarded([&] { return checkAndConstruct(std::move(primitive)); });
  }

  // Read, then the rule, then construct.
  V parse(std::string_view text) const {
    return guarded([&] { return checkAndConstruct(m_read(text)); });
  }

  // The value, or nothing where `of` fails.
  std::optional<V> ofOrNull(Primitive primitive) const {
    try {
      return of(std::move(primitive));
    } catch (const InvalidArgument&) {
      return std::nullopt;
    }
  }

  // Write applied to the wrapped primitive; equals the value's text form.
  std::string show(const V& value) const requires Showable<V> { return m_write(value.value()); }

 private:
  V checkAndConstruct(Primitive primitive) const {
    if (m_rule) {
      m_rule(primitive);
    }
    if (m_construct) {
      return m_construct(ValueKey{}, std::move(primitive));
    }
    return V(ValueKey{}, std::move(primitive));
  }

  template <typename F>
  V guarded(F&& step) const {
    try {
      return step();
    } catch (const NamedError& e) {
      // The caught error is not kept as a cause: its kind and message are in the text.
      std::string message = m_qualifiedName;
      message += ": ";
      message += e.kindName();
      message += ' ';
      message += e.what();
      throw InvalidArgument(message);
    }
  }

  std::string m_qualifiedName;
  Rule m_rule;
  Read m_read;
  Write m_write;
  Construct m_construct;
};

namespace detail {
inline std::string readText(std::string_view text) { return std::string(text); }
inline std::string writeText(const std::string& text) { return text; }
inline Uuid readUuid(std::string_view text) { return Uuid::parse(text); }
inline std::string writeUuid(const Uuid& uuid) { return uuid.toString(); }
inline std::string writeLong(std::int64_t value) { return std::to_string(value); }
}  // namespace detail

// Factory kinds. `construct` may normalise the text (see TeamId); it defaults to wrapping.

// Text with the rule MinLength(1).
template <typename V>
ValueFactory<V> nonEmptyTextFactory(std::string qualifiedName,
                                    typename ValueFactory<V>::Construct construct = {}) {
  return ValueFactory<V>(std::move(qualifiedName), MinLength{1}, detail::readText,
                         detail::writeText, std::move(construct));
}

// Text with the rule NonBlank (NonBlankStringValueFactory).
template <typename V>
ValueFactory<V> nonBlankTextFactory(std::string qualifiedName,
                                    typename ValueFactory<V>::Construct construct = {}) {
  return ValueFactory<V>(std::move(qualifiedName), NonBlank{}, detail::readText, detail::writeText,
                         std::move(construct));
}

// Text with no rule or with the rule the type gives.
template <typename V>
ValueFactory<V> textFactory(std::string qualifiedName, typename ValueFactory<V>::Rule rule = {},
                            typename ValueFactory<V>::Construct construct = {}) {
  return ValueFactory<V>(std::move(qualifiedName), std::move(rule), detail::readText,
                         detail::writeText, std::move(construct));
}

// A UUID, read from its standard form and written in canonical lower-case form.
template <typename V>
ValueFactory<V> uuidFactory(std::string qualifiedName) {
  return ValueFactory<V>(std::move(qualifiedName), {}, detail::readUuid, detail::writeUuid);
}

// A signed 64-bit integer, read by parseLong and written in decimal.
template <typename V>
ValueFactory<V> longFactory(std::string qualifiedName) {
  return ValueFactory<V>(std::move(qualifiedName), {}, parseLong, detail::writeLong);
}

}  // namespace ostrevane::port

#pragma once

#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "cli/env/environment.hpp"
#include "port/uri.hpp"
#include "port/value_factory.hpp"

namespace ostrevane::cli::env {

// A required variable that is not set, or a value that its accessor cannot convert. The
// message is the whole text shown: "env 'NAME' is required" or "env 'NAME' must be <kind>".
class EnvironmentVariableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a variable's text is converted to. The kind's word in "must be ..." is "integer" for
// `integer` and "string" for every other kind.
enum class VariableKind { text, integer, uri, value };

// Whether an unset variable raises "is required" or reads as absent.
enum class Presence { required, optional };

std::string_view kindWord(VariableKind kind);

// The two messages of EnvironmentVariableError.
std::string requiredMessage(std::string_view name);
std::string mustBeMessage(std::string_view name, VariableKind kind);

namespace detail {
std::int64_t convertInteger(const std::string& text);
port::Uri convertUri(const std::string& text);
}  // namespace detail

// The accessor of one environment variable: its name, value kind, presence rule and
// conversion. `read` takes the value by the run's read rule (Environment::read: the first
// ","-separated piece, trimmed; a variable set to the empty text is set, with "" as its
// value) and converts it. A required accessor returns T and raises "env 'NAME' is required"
// when the variable is not set; an optional one returns std::optional<T>, absent then. A text
// that the conversion rejects raises "env 'NAME' must be <kind>" either way.
//
//   const auto kRunId = integerVariable<Presence::required>("GITHUB_RUN_ID");
//   std::int64_t runId = kRunId.read(env);
template <class T, Presence P>
class EnvironmentVariable {
 public:
  using Result = std::conditional_t<P == Presence::required, T, std::optional<T>>;

  // `convert` rejects a text by throwing any std::exception.
  EnvironmentVariable(std::string name, VariableKind kind,
                      std::function<T(const std::string&)> convert)
      : m_name(std::move(name)), m_kind(kind), m_convert(std::move(convert)) {}

  const std::string& name() const noexcept { return m_name; }
  VariableKind kind() const noexcept { return m_kind; }
  static constexpr Presence presence() noexcept { return P; }

  Result read(const Environment& env) const {
    std::optional<std::string> text = env.read(m_name);
    if (!text) {
      if constexpr (P == Presence::required) {
        throw EnvironmentVariableError(requiredMessage(m_name));
      } else {
        return std::nullopt;
      }
    }
    return convert(*text);
  }

 private:
  T convert(const std::string& text) const {
    try {
      return m_convert(text);
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception&) {
      // Neither the text nor the conversion's message is shown: the variable may hold a
      // secret (the API key, a token).
      throw EnvironmentVariableError(mustBeMessage(m_name, m_kind));
    }
  }

  std::string m_name;
  VariableKind m_kind;
  std::function<T(const std::string&)> m_convert;
};

template <class T>
using RequiredVariable = EnvironmentVariable<T, Presence::required>;
template <class T>
using OptionalVariable = EnvironmentVariable<T, Presence::optional>;

// Text, unchanged.
template <Presence P>
EnvironmentVariable<std::string, P> textVariable(std::string name) {
  return {std::move(name), VariableKind::text, [](const std::string& text) { return text; }};
}

// A signed 64-bit integer: decimal digits with an optional "+" or "-", within range.
template <Presence P>
EnvironmentVariable<std::int64_t, P> integerVariable(std::string name) {
  return {std::move(name), VariableKind::integer, detail::convertInteger};
}

// A URI, by Uri::of.
template <Presence P>
EnvironmentVariable<port::Uri, P> uriVariable(std::string name) {
  return {std::move(name), VariableKind::uri, detail::convertUri};
}

// A value type, made by its factory (`parse`: the factory's read, then its rule). The factory
// must outlive the accessor; value factories are static, so they do.
template <Presence P, class V>
EnvironmentVariable<V, P> valueVariable(std::string name, const port::ValueFactory<V>& factory) {
  return {std::move(name), VariableKind::value,
          [&factory](const std::string& text) { return factory.parse(text); }};
}

}  // namespace ostrevane::cli::env

#pragma once

#include <cstddef>
#include <string>
#include <variant>

namespace ostrevane::core {

// A failure of the upload step: any error during the upload, or an unexpected HTTP status.
struct CliError {
  std::string message;

  // "CliError(message=" + message + ")"
  std::string toString() const;
  bool operator==(const CliError&) const = default;
};

// A failure of an event validator.
struct EventValidationFailed {
  std::string message;
  std::string cause;

  // "EventValidationFailed(message=" + message + ", cause=" + cause + ")"
  std::string toString() const;
  bool operator==(const EventValidationFailed&) const = default;
};

// The closed family of failures that results carry: exactly one of CliError and
// EventValidationFailed. Failures of different kinds are never equal.
class OstrevaneFailure {
 public:
  using Kind = std::variant<CliError, EventValidationFailed>;

  OstrevaneFailure(CliError failure) : m_kind(std::move(failure)) {}  // NOLINT: implicit
  OstrevaneFailure(EventValidationFailed failure) : m_kind(std::move(failure)) {}  // NOLINT

  // The failure's text, whatever its kind.
  const std::string& message() const noexcept;
  // The kind's own text form.
  std::string toString() const;

  const Kind& kind() const noexcept { return m_kind; }
  // The failure as kind K, or null when it is of the other kind.
  template <typename K>
  const K* as() const noexcept {
    return std::get_if<K>(&m_kind);
  }

  bool operator==(const OstrevaneFailure&) const = default;

 private:
  Kind m_kind;
};

}  // namespace ostrevane::core

template <>
struct std::hash<ostrevane::core::OstrevaneFailure> {
  std::size_t operator()(const ostrevane::core::OstrevaneFailure& failure) const noexcept;
};

#pragma once

#include <string>
#include <string_view>

#include "text/error_kinds.hpp"

namespace ostrevane::port {

// The error of the program's own rule `NonBlank`. A value record over `error`, which is
// also its message.
class ValidationException : public NamedError {
 public:
  static constexpr std::string_view kKindName = kinds::kValidationException;

  explicit ValidationException(std::string error) : NamedError(error), m_error(std::move(error)) {}

  const std::string& error() const noexcept { return m_error; }
  std::string_view kindName() const noexcept override { return kKindName; }
  // "ValidationException(error=" + error + ")"
  std::string toString() const { return "ValidationException(error=" + m_error + ")"; }

  friend bool operator==(const ValidationException& a, const ValidationException& b) {
    return a.m_error == b.m_error;
  }

 private:
  std::string m_error;
};

}  // namespace ostrevane::port

template <>
struct std::hash<ostrevane::port::ValidationException> {
  std::size_t operator()(const ostrevane::port::ValidationException& e) const noexcept {
    return std::hash<std::string>{}(e.error());
  }
};

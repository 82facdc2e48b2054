#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// The error kinds whose qualified names appear inside messages (a factory failure reads
// "<type>: <kind> <message>"). Every kind name the program shows is defined in this file.
namespace ostrevane {

// The qualified names of the kinds declared in the layers above (the classes sit beside
// their code and take their names from here).
namespace kinds {
inline constexpr std::string_view kValidationException = "ostrevane.port.ValidationException";
inline constexpr std::string_view kJsonException = "ostrevane.util.JsonException";
inline constexpr std::string_view kJsonEncodingException = "ostrevane.util.JsonEncodingException";
inline constexpr std::string_view kJsonDataException = "ostrevane.util.JsonDataException";
inline constexpr std::string_view kJsonNullValueException = "ostrevane.util.JsonNullValueException";
inline constexpr std::string_view kAttributeReadFailure =
    "ostrevane.data.attributes.AttributeReadFailure";
}  // namespace kinds

// An error that knows the qualified name under which it appears in messages.
class NamedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  // The kind's qualified name, e.g. "ostrevane.core.InvalidArgument".
  virtual std::string_view kindName() const noexcept = 0;
};

// An argument (usually text from outside) that breaks a rule.
class InvalidArgument : public NamedError {
 public:
  static constexpr std::string_view kKindName = "ostrevane.core.InvalidArgument";
  explicit InvalidArgument(const std::string& message) : NamedError(message) {}
  std::string_view kindName() const noexcept override { return kKindName; }
};

// Text that is not a number of the expected form; a kind of invalid argument.
class NumberFormat : public InvalidArgument {
 public:
  static constexpr std::string_view kKindName = "ostrevane.core.NumberFormat";
  explicit NumberFormat(const std::string& message) : InvalidArgument(message) {}
  std::string_view kindName() const noexcept override { return kKindName; }
};

}  // namespace ostrevane

#pragma once

#include <cstddef>
#include <string>

// The rules that text factories run before they construct a value. Each rule returns when
// the text passes and throws its error when it does not. Lengths count UTF-16 code units.
namespace ostrevane::port {

// Fewer than `minimum` code units: InvalidArgument "Validation failed for: MinLength(" +
// the text (two double quotes when it is blank) + ")".
struct MinLength {
  std::size_t minimum = 1;
  void operator()(const std::string& text) const;
};

// Empty or only whitespace: ValidationException "invalid value; expected non-blank value".
struct NonBlank {
  void operator()(const std::string& text) const;
};

// Shorter than `minimum` or longer than `maximum` code units: InvalidArgument
// "Length should be between " + minimum + " and " + maximum + ".".
struct LengthRange {
  std::size_t minimum = 1;
  std::size_t maximum = 100;
  void operator()(const std::string& text) const;
};

}  // namespace ostrevane::port

/*
 * Checks text against length and blankness rules, returning silently on a pass and throwing on a
 * failure. Lengths come from utf16Length, so a character beyond U+FFFF counts as two.
 */
#include "port/validations.hpp"

#include "port/validation_exception.hpp"
#include "text/error_kinds.hpp"
#include "text/utf8.hpp"
#include "text/whitespace.hpp"

namespace ostrevane::port {

void MinLength::operator()(const std::string& text) const {
  if (text::utf16Length(text) < minimum) {
    // With a minimum of 3, a single space is shown as two quotes, not as itself.
    const std::string shown = text::isBlank(text) ? "\"\"" : text;
    throw InvalidArgument("Validation failed for: MinLength(" + shown + ")");
  }
}

void NonBlank::operator()(const std::string& text) const {
  if (text::isBlank(text)) {
    throw ValidationException("invalid value; expected non-blank value");
  }
}

void LengthRange::operator()(const std::string& text) const {
  const std::size_t length = text::utf16Length(text);
  // Both bounds are inclusive: with the defaults, 100 units pass and 101 throw.
  if (length < minimum || length > maximum) {
    throw InvalidArgument("Length should be between " + std::to_string(minimum) + " and " +
                          std::to_string(maximum) + ".");
  }
}

}  // namespace ostrevane::port

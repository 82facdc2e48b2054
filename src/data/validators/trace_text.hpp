#pragma once

#include <exception>
#include <string>

namespace ostrevane::data::validators {

// The text by which a validation failure shows the error behind it: the error's kind and
// message ("<kind>: <message>", or the kind alone for an empty message) on the first line,
// then "Caused by: " and the same for each wrapped error in turn. Every line ends with "\n".
//
// The format follows a JVM stack trace, translated deliberately: C++ has no portable call
// stack, so no frame lines are recorded; the kind is the qualified name a NamedError gives
// ("ostrevane.data.attributes.AttributeReadFailure"), "std::exception" for any other error;
// the line separator is the platform's, "\n" here.
std::string traceText(const std::exception& error);

}  // namespace ostrevane::data::validators

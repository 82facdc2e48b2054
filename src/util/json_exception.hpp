#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "text/error_kinds.hpp"

// The kind names (text/error_kinds.hpp) are what a message shows when it names the kind of a
// JSON failure (the Dart reporter parser's "Failure(reason=<kind>: <message>)" line).
namespace ostrevane::util {

// Every failure that the JSON reader, the adapters and the codecs raise.
class JsonException : public NamedError {
 public:
  static constexpr std::string_view kKindName = kinds::kJsonException;
  using NamedError::NamedError;
  std::string_view kindName() const noexcept override { return kKindName; }
};

// The text is not well-formed JSON: a syntax error, an early end of the text, invalid UTF-8
// or nesting beyond the limit. The message names the JSON path where reading stopped.
class JsonEncodingException : public JsonException {
 public:
  static constexpr std::string_view kKindName = kinds::kJsonEncodingException;
  using JsonException::JsonException;
  std::string_view kindName() const noexcept override { return kKindName; }
};

// Well-formed JSON that does not fit what is read: a token of the wrong kind, missing
// members, an unknown constant, a repeated key, data after the value.
class JsonDataException : public JsonException {
 public:
  static constexpr std::string_view kKindName = kinds::kJsonDataException;
  using JsonException::JsonException;
  std::string_view kindName() const noexcept override { return kKindName; }
};

// `asA` of a text that is the JSON null. It carries no message.
class JsonNullValueException : public JsonException {
 public:
  static constexpr std::string_view kKindName = kinds::kJsonNullValueException;
  JsonNullValueException() : JsonException("") {}
  std::string_view kindName() const noexcept override { return kKindName; }
};

}  // namespace ostrevane::util

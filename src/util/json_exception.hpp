#pragma once

#include <stdexcept>
#include <string>

namespace ostrevane::util {

// Every failure that the JSON reader, the adapters and the codecs raise.
class JsonException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text is not well-formed JSON: a syntax error, an early end of the text, invalid UTF-8
// or nesting beyond the limit. The message names the JSON path where reading stopped.
class JsonEncodingException : public JsonException {
 public:
  using JsonException::JsonException;
};

// Well-formed JSON that does not fit what is read: a token of the wrong kind, missing
// members, an unknown constant, a repeated key, data after the value.
class JsonDataException : public JsonException {
 public:
  using JsonException::JsonException;
};

// `asA` of a text that is the JSON null. It carries no message.
class JsonNullValueException : public JsonException {
 public:
  JsonNullValueException() : JsonException("") {}
};

}  // namespace ostrevane::util

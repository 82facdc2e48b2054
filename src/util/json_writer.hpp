#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/json_value.hpp"

namespace ostrevane::util {

// The writer that adapters write to. It builds a JSON tree; the codecs turn the tree into
// compact or indented text. A member whose value is written as null is left out together
// with its name (absent members leave no trace); a null array element stays.
//
// Misuse (a value where a name is due, unbalanced brackets, a non-finite number, nesting
// deeper than kMaxJsonDepth) throws std::logic_error: it is a fault of the adapter, not of
// the data.
class JsonWriter {
 public:
  JsonWriter() = default;

  void beginObject();
  void endObject();
  void beginArray();
  void endArray();
  void name(std::string_view name);

  void value(std::string_view text);
  void value(const char* text) { value(std::string_view(text)); }
  void value(const std::string& text) { value(std::string_view(text)); }
  void value(bool b);
  void value(double d);
  template <std::signed_integral I>
  requires(!std::same_as<I, bool>) void value(I i) { integer(static_cast<std::int64_t>(i)); }
  void nullValue();
  // Writes a whole tree as the next value.
  void jsonValue(JsonValue tree);

  // The tree written; null when nothing or a null was written. Throws std::logic_error
  // while an array or object is still open.
  JsonValue take();

 private:
  struct Open {
    JsonValue container;
    std::optional<std::string> name;  // its name in the enclosing object
  };

  void integer(std::int64_t i);
  void open(JsonValue container);
  void close(bool object);
  void put(JsonValue value);

  std::vector<Open> m_open;  // the arrays and objects being written, outermost first
  std::optional<std::string> m_name;
  std::optional<JsonValue> m_result;
};

}  // namespace ostrevane::util

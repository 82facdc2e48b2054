/*
 * Builds a JsonValue tree from a sequence of calls. m_open is the stack of unfinished containers
 * and m_name a name waiting for its value. Finished values pass through put, which adds them to
 * the innermost container or, with none open, makes them the result. Calls out of order throw
 * std::logic_error.
 */
#include "util/json_writer.hpp"

#include <cmath>
#include <stdexcept>

#include "util/json_reader.hpp"

namespace ostrevane::util {

void JsonWriter::beginObject() { open(JsonObject{}); }

void JsonWriter::beginArray() { open(JsonArray{}); }

void JsonWriter::endObject() { close(true); }

void JsonWriter::endArray() { close(false); }

void JsonWriter::open(JsonValue container) {
  if (!m_open.empty() && m_open.back().container.isObject() && !m_name) {
    throw std::logic_error("JsonWriter: a value in an object needs a name");
  }
  // Trees are copied, written out and destroyed recursively; the reader's limit keeps that
  // recursion shallow for trees built here too.
  if (m_open.size() >= kMaxJsonDepth) {
    throw std::logic_error("JsonWriter: nesting deeper than the JSON depth limit");
  }
  // The pending name is stored with its container, because members written inside it need m_name
  // for themselves.
  m_open.push_back(Open{std::move(container), std::move(m_name)});
  m_name.reset();
}

void JsonWriter::close(bool object) {
  if (m_open.empty() || m_open.back().container.isObject() != object || m_name) {
    throw std::logic_error(object ? "JsonWriter: endObject without an open object"
                                  : "JsonWriter: endArray without an open array");
  }
  Open done = std::move(m_open.back());
  m_open.pop_back();
  // Brings back the name that open set aside. The container has left the stack by now, so put
  // files it in its parent: name("a"), beginArray, endArray adds an empty array under a.
  m_name = std::move(done.name);
  put(std::move(done.container));
}

void JsonWriter::name(std::string_view name) {
  if (m_open.empty() || !m_open.back().container.isObject() || m_name) {
    throw std::logic_error("JsonWriter: a name outside an object or after another name");
  }
  m_name.emplace(name);
}

void JsonWriter::value(std::string_view text) { put(JsonValue(std::string(text))); }

void JsonWriter::value(bool b) { put(JsonValue(b)); }

void JsonWriter::value(double d) {
  if (!std::isfinite(d)) {
    throw std::logic_error("JsonWriter: numeric values must be finite");
  }
  put(JsonValue(d));
}

void JsonWriter::integer(std::int64_t i) { put(JsonValue(i)); }

void JsonWriter::nullValue() {
  if (!m_open.empty() && m_open.back().container.isObject()) {
    if (!m_name) {
      throw std::logic_error("JsonWriter: a value in an object needs a name");
    }
    // The name is dropped with the null, so the object gets no member; in an array or at the top
    // level the null is kept.
    m_name.reset();
    return;
  }
  put(JsonValue(nullptr));
}

void JsonWriter::jsonValue(JsonValue tree) {
  // Sent through nullValue because put would store the null as a member.
  if (tree.isNull()) {
    nullValue();
  } else {
    put(std::move(tree));
  }
}

void JsonWriter::put(JsonValue value) {
  if (m_open.empty()) {
    if (m_result) {
      throw std::logic_error("JsonWriter: a second top-level value");
    }
    m_result = std::move(value);
    return;
  }
  JsonValue& container = m_open.back().container;
  if (container.isArray()) {
    container.asArray().push_back(std::move(value));
    return;
  }
  if (!m_name) {
    throw std::logic_error("JsonWriter: a value in an object needs a name");
  }
  container.asObject().pushBack(std::move(*m_name), std::move(value));
  m_name.reset();
}

JsonValue JsonWriter::take() {
  if (!m_open.empty()) {
    throw std::logic_error("JsonWriter: an array or object is still open");
  }
  // Gives null when nothing was written. The reset after it lets the writer build another tree.
  JsonValue result = m_result ? std::move(*m_result) : JsonValue();
  m_result.reset();
  return result;
}

}  // namespace ostrevane::util

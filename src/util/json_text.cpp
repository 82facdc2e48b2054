/*
 * Turns a JsonValue tree into JSON text by a recursive walk: write dispatches on the held kind,
 * and the array and object overloads call write again one level deeper. One string collects the
 * output until take moves it out. Compact and indented output share the walk and differ only in
 * white space. Member names and string values both go through appendJsonString.
 */
#include "util/json_text.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <variant>

#include "text/utf8.hpp"
#include "util/double_text.hpp"

namespace ostrevane::util {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void appendUnicodeEscape(std::string& out, unsigned codeUnit) {
  out += "\\u";
  out += kHexDigits[(codeUnit >> 12) & 0xF];
  out += kHexDigits[(codeUnit >> 8) & 0xF];
  out += kHexDigits[(codeUnit >> 4) & 0xF];
  out += kHexDigits[codeUnit & 0xF];
}

class TextWriter {
 public:
  explicit TextWriter(bool pretty) : m_pretty(pretty) {}

  void write(const JsonValue& value, int level) {
    std::visit([&](const auto& v) { writeKind(v, level); }, value.storage());
  }

  std::string take() { return std::move(m_out); }

 private:
  void writeKind(std::nullptr_t, int) { m_out += "null"; }
  void writeKind(bool b, int) { m_out += b ? "true" : "false"; }
  void writeKind(std::int64_t i, int) {
    // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
    // room. It writes no terminator, hence the append up to result.ptr.
    std::array<char, 24> buffer{};
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), i);
    m_out.append(buffer.data(), result.ptr);
  }
  void writeKind(double d, int) { m_out += doubleText(d); }
  void writeKind(const std::string& s, int) { appendJsonString(m_out, s); }

  void writeKind(const JsonArray& array, int level) {
    if (array.empty()) {
      m_out += "[]";
      return;
    }
    m_out += '[';
    bool first = true;
    for (const auto& element : array) {
      separate(first, level + 1);
      write(element, level + 1);
    }
    close(level, ']');
  }

  void writeKind(const JsonObject& object, int level) {
    bool first = true;
    for (const auto& [name, value] : object) {
      // Skipped ahead of separate, so a dropped member leaves neither a comma nor an empty line.
      if (value.isNull()) {
        continue;
      }
      if (first) {
        m_out += '{';
      }
      separate(first, level + 1);
      appendJsonString(m_out, name);
      m_out += m_pretty ? ": " : ":";
      write(value, level + 1);
    }
    // Still true when the object is empty or holds nothing but nulls; no opening brace was written
    // yet, so both come out as {}.
    if (first) {
      m_out += "{}";
      return;
    }
    close(level, '}');
  }

  // Before a member or element: the comma after the previous one and, in the indented
  // form, the line break and indentation.
  void separate(bool& first, int level) {
    if (!first) {
      m_out += ',';
    }
    first = false;
    if (m_pretty) {
      m_out += '\n';
      m_out.append(static_cast<std::size_t>(level) * 4, ' ');
    }
  }

  // Takes the container's own level, not that of its elements, so the bracket lines up with the
  // line that opened it.
  void close(int level, char bracket) {
    if (m_pretty) {
      m_out += '\n';
      m_out.append(static_cast<std::size_t>(level) * 4, ' ');
    }
    m_out += bracket;
  }

  bool m_pretty;
  std::string m_out;
};

}  // namespace

std::string toCompactJson(const JsonValue& tree) {
  TextWriter writer(false);
  writer.write(tree, 0);
  return writer.take();
}

std::string toPrettyJson(const JsonValue& tree) {
  TextWriter writer(true);
  writer.write(tree, 0);
  return writer.take();
}

void appendJsonString(std::string& out, std::string_view text) {
  const auto plain = [](unsigned char byte) {
    return byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\';
  };
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (plain(byte)) {
      // A run of characters written as they are goes in one piece.
      std::size_t end = pos + 1;
      while (end < text.size() && plain(static_cast<unsigned char>(text[end]))) {
        ++end;
      }
      out.append(text.data() + pos, end - pos);
      pos = end;
      continue;
    }
    if (byte >= 0x80) {
      const std::size_t start = pos;
      // Moves pos past the sequence it read, which lets the loop advance and a valid sequence be
      // copied unchanged from start.
      const char32_t codePoint = text::decodeNext(text, pos);
      if (codePoint == U'\u2028' || codePoint == U'\u2029') {
        appendUnicodeEscape(out, static_cast<unsigned>(codePoint));
      } else if (codePoint == text::kReplacementCharacter) {
        text::appendUtf8(out, codePoint);
      } else {
        out.append(text.substr(start, pos - start));
      }
      continue;
    }
    ++pos;
    switch (byte) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (byte < 0x20) {
          appendUnicodeEscape(out, byte);
        } else {
          out += static_cast<char>(byte);
        }
    }
  }
  out += '"';
}

}  // namespace ostrevane::util

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrevane::util {

// The kind of the next token, named in error messages by the upper-case names.
enum class JsonToken : std::uint8_t {
  BeginArray,
  EndArray,
  BeginObject,
  EndObject,
  Name,
  String,
  Number,
  Boolean,
  Null,
  EndDocument,
};

// "BEGIN_ARRAY", "END_ARRAY", "BEGIN_OBJECT", "END_OBJECT", "NAME", "STRING", "NUMBER",
// "BOOLEAN", "NULL", "END_DOCUMENT".
std::string_view tokenName(JsonToken token) noexcept;

// Deepest nesting of arrays and objects that a text may have; one level more is a syntax
// error that names the path.
inline constexpr std::size_t kMaxJsonDepth = 512;

// A pull reader over one JSON text (strict RFC 8259, UTF-8). It keeps the JSON path, the
// literal text of numbers and the position in the text.
//
// The text is tokenized when the reader is made (Boost.JSON's basic_parser), which bounds
// the memory by a small multiple of the text's size and makes look-ahead copies cheap. A
// syntax error is kept and raised only when reading reaches its place, so failures come in
// the order of the text: a bad member value ahead of a truncation fails as the bad value.
//
// Type errors read "Expected <what> but was <TOKEN> at path <path>"; syntax errors are
// JsonEncodingException, every other failure JsonDataException. Views returned by
// `nextName` stay valid as long as the reader (or a copy from `peekJson`) lives.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text);
  JsonReader(JsonReader&&) noexcept = default;
  JsonReader& operator=(JsonReader&&) noexcept = default;
  ~JsonReader();

  // The kind of the next token, without consuming it. Throws the syntax error when the
  // text is malformed here, and "JSON document was not fully consumed." when the value is
  // complete and more than white space follows it.
  JsonToken peek();
  // False at the end of the current array or object (or of the document).
  bool hasNext();

  void beginArray();
  void endArray();
  void beginObject();
  void endObject();

  // The next member name.
  std::string_view nextName();
  // The index of the next member name in `names`, consuming it; -1 leaves it unread
  // (also when the next token is no name).
  int selectName(std::span<const std::string_view> names);
  void skipName();

  // A string's text, or a number's literal text ("1.50" stays 1.50).
  std::string nextString();
  // The index of the next string value in `values`, consuming it; -1 leaves it unread
  // (also when the next token is no string).
  int selectString(std::span<const std::string_view> values);
  bool nextBoolean();
  void nextNull();
  // A number, or a string holding one; NaN and infinities fail.
  double nextDouble();
  // A number, or a string holding one, whose value is whole and fits the type: 1.0 reads as
  // 1, "7" as 7; 1.5 fails with "Expected a long but was 1.5 at path ...".
  std::int64_t nextLong();
  std::int32_t nextInt();

  // Skips the next value with everything nested in it (at a member name: only the name).
  void skipValue();

  // A look-ahead copy: reads on from the current position without moving this reader.
  JsonReader peekJson() const;

  // The JSON path of the current position: "$", then for each enclosing object "." and the
  // member name being read (nothing while no name was read), and for each enclosing array
  // "[" and the count of completed elements "]".
  std::string path() const;

  // Throws "JSON document was not fully consumed." unless the whole value was read and
  // only white space follows it.
  void endDocument();

  // Tokens of the text (defined with the reader).
  struct Token;
  struct Document;

 private:
  enum class ScopeKind : std::uint8_t { Document, Array, Object };
  struct Scope {
    ScopeKind kind;
    std::size_t index;
    std::string_view name;
  };

  JsonReader(const JsonReader&) = default;

  const Token& peekToken();
  const Token& expect(std::uint8_t kind, std::string_view expected);
  [[noreturn]] void typeError(std::string_view expected, std::string_view found) const;
  void afterValue() noexcept;
  void push(ScopeKind kind);
  void pop() noexcept;

  std::shared_ptr<const Document> m_document;
  std::size_t m_pos = 0;
  std::vector<Scope> m_stack;
};

}  // namespace ostrevane::util

#include "util/json_reader.hpp"

#include <boost/json/basic_parser_impl.hpp>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "util/json_exception.hpp"

namespace ostrevane::util {

namespace {

constexpr std::string_view kNotFullyConsumed = "JSON document was not fully consumed.";

// The first nine values are cast straight to JsonToken by `publicToken`, so their order must stay
// in step with that enumeration. The three below kNull are internal end states, of which exactly
// one closes each token list.
enum Kind : std::uint8_t {
  kBeginArray,
  kEndArray,
  kBeginObject,
  kEndObject,
  kName,
  kString,
  kNumber,
  kBoolean,
  kNull,
  kEnd,       // the value is complete and only white space follows
  kTrailing,  // the value is complete and something else follows
  kError,     // the text is malformed here
};

// The internal end states all map to EndDocument, but callers of `peek` see that only for kEnd,
// because `peekToken` throws on the other two.
JsonToken publicToken(std::uint8_t kind) noexcept {
  return kind <= kNull ? static_cast<JsonToken>(kind) : JsonToken::EndDocument;
}

// Whether `text` ([+-] digits [. digits] [(e|E) [+-] digits], at least one mantissa digit)
// is a whole number within [min, max], and which. Exact, whatever the exponent.
std::optional<std::int64_t> wholeNumber(std::string_view text, std::int64_t min, std::int64_t max) {
  std::size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
    negative = text[pos] == '-';
    ++pos;
  }
  // Digits are collected as text, not summed up, so that "1.50e1" can be judged exactly: digits
  // "150", exponent -2 + 1 = -1, one trailing zero dropped, result 15. "1.5" leaves a 5 behind the
  // point and gives no value.
  std::string digits;  // mantissa digits without leading zeros
  std::int64_t exponent = 0;
  bool anyDigit = false;
  auto takeDigits = [&](bool fraction) {
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      anyDigit = true;
      // Leading zeros are not stored, yet in a fraction they still lower the exponent: "0.05"
      // gives digits "5" and exponent -2. Because the first stored digit is never zero, the length
      // of `digits` is a true measure of size.
      if (!digits.empty() || text[pos] != '0') {
        digits += text[pos];
      }
      if (fraction) {
        --exponent;
      }
      ++pos;
    }
  };
  takeDigits(false);
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    takeDigits(true);
  }
  // Texts of JSON strings arrive here too, so an empty text, a lone sign or a lone point has to be
  // turned away.
  if (!anyDigit) {
    return std::nullopt;
  }
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    bool negativeExponent = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
      negativeExponent = text[pos] == '-';
      ++pos;
    }
    if (pos == text.size()) {
      return std::nullopt;
    }
    // The cap also keeps the sum from overflowing: the last accepted step starts below
    // 1,000,000,000 and so ends below 10,000,000,000.
    std::int64_t written = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      // Beyond this no whole 64-bit number can come out either way.
      if (written < 1'000'000'000) {
        written = written * 10 + (text[pos] - '0');
      }
      ++pos;
    }
    exponent += negativeExponent ? -written : written;
  }
  // Anything left over, such as a blank or a letter, makes the whole text invalid.
  if (pos != text.size()) {
    return std::nullopt;
  }
  // Zero stays zero under any exponent, so "0e999" must leave here before the length checks below
  // would refuse it.
  if (digits.empty()) {
    return 0;
  }
  // value = digits * 10^exponent; whole when the digits that the exponent puts behind the
  // point are zeros.
  if (exponent < 0) {
    const auto drop = static_cast<std::size_t>(-exponent);
    // With as many places to drop as there are digits, the magnitude is below one and not zero, as
    // in "0.05".
    if (drop >= digits.size()) {
      return std::nullopt;
    }
    for (std::size_t i = digits.size() - drop; i < digits.size(); ++i) {
      if (digits[i] != '0') {
        return std::nullopt;
      }
    }
    digits.resize(digits.size() - drop);
  } else if (exponent > 0) {
    // More than 19 digits means at least 10^19, which is above the 64-bit range. Checking before
    // the append also prevents a short text such as "1e999999999" from allocating a huge string.
    if (static_cast<std::size_t>(exponent) + digits.size() > 19) {
      return std::nullopt;
    }
    digits.append(static_cast<std::size_t>(exponent), '0');
  }
  if (digits.size() > 19) {
    return std::nullopt;
  }
  std::uint64_t magnitude = 0;  // at most 19 digits, which fit
  for (char c : digits) {
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (negative) {
    // Negating `min` itself would overflow for the smallest 64-bit value, so one is added before
    // the negation and again afterwards in unsigned arithmetic. For a 32-bit minimum this gives
    // 2147483648.
    const auto limit = static_cast<std::uint64_t>(-(min + 1)) + 1;
    if (magnitude > limit) {
      return std::nullopt;
    }
    // A magnitude equal to the limit is returned as `min` directly, since 2^63 has no positive
    // signed counterpart that could be negated.
    return magnitude == limit ? min : -static_cast<std::int64_t>(magnitude);
  }
  if (magnitude > static_cast<std::uint64_t>(max)) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(magnitude);
}

// The decimal order of magnitude of a number text: positive for a magnitude of one or more.
std::int64_t decimalOrder(std::string_view text) {
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
    ++pos;
  }
  // Counts integer digits from the first non-zero one, or zeros behind the point before it, and
  // then adds the exponent. "123.4" gives 3, "0.05" gives -1, "1e-400" gives 1 - 400 = -399. The
  // caps keep very long texts from overflowing the counters; `nextDouble` needs only the sign.
  std::int64_t order = 0;
  bool significant = false;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    significant = significant || text[pos] != '0';
    if (significant && order < 1'000'000'000) {
      ++order;
    }
  }
  if (pos < text.size() && text[pos] == '.') {
    for (++pos; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
      if (significant) {
        continue;
      }
      if (text[pos] != '0') {
        significant = true;
      } else if (order > -1'000'000'000) {
        --order;
      }
    }
  }
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    const bool negative = pos < text.size() && text[pos] == '-';
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
      ++pos;
    }
    std::int64_t exponent = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
      if (exponent < 1'000'000'000) {
        exponent = exponent * 10 + (text[pos] - '0');
      }
    }
    order += negative ? -exponent : exponent;
  }
  return order;
}

}  // namespace

// Refers to its text by offset and length, not by pointer, because the arena may move while it
// grows during parsing. Kinds without text leave both at zero.
struct JsonReader::Token {
  std::uint8_t kind;
  bool boolValue = false;
  bool isInt64 = false;  // a number that Boost.JSON read as a signed 64-bit integer
  std::uint32_t length = 0;
  std::size_t offset = 0;
  std::int64_t intValue = 0;
};

// Filled by the constructor and not changed afterwards, which is why references to tokens and
// views of the arena stay valid while the cursor moves on.
struct JsonReader::Document {
  std::vector<Token> tokens;
  std::string arena;  // unescaped strings and names, literal number texts
  std::string error;  // the message of a final kError token
  std::string_view text(const Token& token) const {
    return std::string_view(arena).substr(token.offset, token.length);
  }
};

namespace {

// The handler that Boost.JSON's basic_parser calls for each piece of the text. A callback that
// returns false must have set the error code, which stops the parse.
class Tokenizer {
 public:
  static constexpr std::size_t max_array_size = static_cast<std::size_t>(-1);
  static constexpr std::size_t max_object_size = static_cast<std::size_t>(-1);
  // Strings and keys are limited to what the 32-bit `length` of a token can hold.
  static constexpr std::size_t max_string_size = std::numeric_limits<std::uint32_t>::max();
  static constexpr std::size_t max_key_size = std::numeric_limits<std::uint32_t>::max();

  explicit Tokenizer(JsonReader::Document& document) : m_doc(document) {}

  bool on_document_begin(boost::json::error_code&) { return true; }
  bool on_document_end(boost::json::error_code&) { return true; }
  bool on_array_begin(boost::json::error_code&) { return plain(kBeginArray); }
  bool on_array_end(std::size_t, boost::json::error_code&) { return plain(kEndArray); }
  bool on_object_begin(boost::json::error_code&) { return plain(kBeginObject); }
  bool on_object_end(std::size_t, boost::json::error_code&) { return plain(kEndObject); }
  bool on_string_part(boost::json::string_view s, std::size_t, boost::json::error_code&) {
    return part(s);
  }
  bool on_string(boost::json::string_view s, std::size_t, boost::json::error_code& ec) {
    return last(kString, s, ec);
  }
  bool on_key_part(boost::json::string_view s, std::size_t, boost::json::error_code&) {
    return part(s);
  }
  bool on_key(boost::json::string_view s, std::size_t, boost::json::error_code& ec) {
    return last(kName, s, ec);
  }
  bool on_number_part(boost::json::string_view s, boost::json::error_code&) { return part(s); }
  bool on_int64(std::int64_t i, boost::json::string_view s, boost::json::error_code& ec) {
    if (!last(kNumber, s, ec)) {
      return false;
    }
    // The parser has already computed the integer, so it is kept for `nextLong` and `nextInt`.
    // Integers above the signed range and numbers read as doubles keep only their literal text,
    // which those methods examine with `wholeNumber`.
    auto& token = m_doc.tokens.back();
    token.isInt64 = true;
    token.intValue = i;
    return true;
  }
  bool on_uint64(std::uint64_t, boost::json::string_view s, boost::json::error_code& ec) {
    return last(kNumber, s, ec);
  }
  bool on_double(double, boost::json::string_view s, boost::json::error_code& ec) {
    return last(kNumber, s, ec);
  }
  bool on_bool(bool b, boost::json::error_code&) {
    plain(kBoolean);
    m_doc.tokens.back().boolValue = b;
    return true;
  }
  bool on_null(boost::json::error_code&) { return plain(kNull); }
  bool on_comment_part(boost::json::string_view, boost::json::error_code&) { return true; }
  bool on_comment(boost::json::string_view, boost::json::error_code&) { return true; }

 private:
  bool plain(std::uint8_t kind) {
    m_doc.tokens.emplace_back().kind = kind;
    return true;
  }
  // The parser may deliver one string, name or number in several pieces, for instance around an
  // escape. The first piece records where the text starts in the arena; the later ones follow
  // directly behind it.
  bool part(boost::json::string_view s) {
    if (!m_inPart) {
      m_inPart = true;
      m_partStart = m_doc.arena.size();
    }
    m_doc.arena.append(s.data(), s.size());
    return true;
  }
  // Closes a text, whether or not pieces came before. With an arena of 10 bytes, a part of 2 bytes
  // and a last piece of 3, the token gets offset 10 and length 5.
  bool last(std::uint8_t kind, boost::json::string_view s, boost::json::error_code& ec) {
    const std::size_t start = m_inPart ? m_partStart : m_doc.arena.size();
    // Must be reset here, or the next text would start at this one's offset.
    m_inPart = false;
    m_doc.arena.append(s.data(), s.size());
    if (m_doc.arena.size() - start > std::numeric_limits<std::uint32_t>::max()) {
      ec = boost::json::error::string_too_large;  // a number longer than a string may be
      return false;
    }
    plain(kind);
    Token& token = m_doc.tokens.back();
    token.offset = start;
    token.length = static_cast<std::uint32_t>(m_doc.arena.size() - start);
    return true;
  }

  using Token = JsonReader::Token;
  JsonReader::Document& m_doc;
  bool m_inPart = false;
  std::size_t m_partStart = 0;
};

std::string syntaxMessage(boost::json::error_code ec, std::string_view text, std::size_t at) {
  if (ec == boost::json::error::incomplete) {
    return "End of input";
  }
  if (ec == boost::json::error::too_deep) {
    return "Nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels";
  }
  std::string what = ec.message();
  if (ec == boost::json::error::syntax && text.substr(at, 3) == "\xEF\xBB\xBF") {
    // Valid UTF-8, but JSON allows no byte-order mark outside a string.
    what = "a byte-order mark is not allowed";
  } else if (ec == boost::json::error::syntax && at < text.size() &&
             static_cast<unsigned char>(text[at]) >= 0x80) {
    what = "invalid UTF-8";
  }
  return "Malformed JSON (" + what + " at byte " + std::to_string(at) + ")";
}

}  // namespace

JsonReader::JsonReader(std::string_view text) {
  auto document = std::make_shared<Document>();
  // A rough guess of one token per eight bytes; the list grows if there are more.
  document->tokens.reserve(text.size() / 8 + 4);
  // Unescaping never lengthens a text, so the source size is enough for the arena.
  document->arena.reserve(text.size());
  boost::json::parse_options options;
  options.max_depth = kMaxJsonDepth;
  boost::json::basic_parser<Tokenizer> parser(options, *document);
  boost::json::error_code ec;
  // The false tells the parser that no more input will follow, so a text that stops early is
  // reported as incomplete.
  const std::size_t consumed = parser.write_some(false, text.data(), text.size(), ec);
  // Appended behind whatever was parsed before the stop. For `[1, x]` the array start and the 1
  // can still be read; the next look at a token then throws with path $[1].
  Token& final = document->tokens.emplace_back();
  if (ec) {
    final.kind = kError;
    document->error = syntaxMessage(ec, text, consumed);
  } else {
    final.kind = consumed < text.size() ? kTrailing : kEnd;
  }
  m_document = std::move(document);
  m_stack.reserve(8);
  // The bottom scope stands for the document itself. It adds nothing to the path and ensures that
  // `m_stack.back()` exists even for a value at the top level.
  m_stack.push_back(Scope{ScopeKind::Document, 0, {}});
}

JsonReader::~JsonReader() = default;

std::string_view tokenName(JsonToken token) noexcept {
  switch (token) {
    case JsonToken::BeginArray:
      return "BEGIN_ARRAY";
    case JsonToken::EndArray:
      return "END_ARRAY";
    case JsonToken::BeginObject:
      return "BEGIN_OBJECT";
    case JsonToken::EndObject:
      return "END_OBJECT";
    case JsonToken::Name:
      return "NAME";
    case JsonToken::String:
      return "STRING";
    case JsonToken::Number:
      return "NUMBER";
    case JsonToken::Boolean:
      return "BOOLEAN";
    case JsonToken::Null:
      return "NULL";
    case JsonToken::EndDocument:
      return "END_DOCUMENT";
  }
  return "UNKNOWN";
}

// The single gateway to the current token, where deferred failures surface. It does not advance,
// and since the end tokens are never stepped over, `m_pos` stays within the list.
const JsonReader::Token& JsonReader::peekToken() {
  const Token& token = m_document->tokens[m_pos];
  if (token.kind == kError) {
    throw JsonEncodingException(m_document->error + " at path " + path());
  }
  if (token.kind == kTrailing) {
    throw JsonDataException(std::string(kNotFullyConsumed));
  }
  return token;
}

JsonToken JsonReader::peek() { return publicToken(peekToken().kind); }

bool JsonReader::hasNext() {
  const std::uint8_t kind = peekToken().kind;
  // At the end of the document the answer is false, not an exception.
  return kind != kEndArray && kind != kEndObject && kind != kEnd;
}

void JsonReader::typeError(std::string_view expected, std::string_view found) const {
  std::string message = "Expected ";
  message += expected;
  message += " but was ";
  message += found;
  message += " at path ";
  message += path();
  throw JsonDataException(message);
}

const JsonReader::Token& JsonReader::expect(std::uint8_t kind, std::string_view expected) {
  const Token& token = peekToken();
  if (token.kind != kind) {
    typeError(expected, tokenName(publicToken(token.kind)));
  }
  return token;
}

// To be called once after each complete value. In an array it moves the path to the next element;
// in an object the last name stays in the path until another name is read.
void JsonReader::afterValue() noexcept {
  Scope& top = m_stack.back();
  if (top.kind == ScopeKind::Array) {
    ++top.index;
  }
}

void JsonReader::push(ScopeKind kind) { m_stack.push_back(Scope{kind, 0, {}}); }

// The closed container is itself a value of the scope around it, so that scope's index advances.
// In `[[7],8]` the path is $[0][1] after the 7 and $[1] after the inner array ends.
void JsonReader::pop() noexcept {
  m_stack.pop_back();
  afterValue();
}

void JsonReader::beginArray() {
  expect(kBeginArray, "BEGIN_ARRAY");
  ++m_pos;
  push(ScopeKind::Array);
}

void JsonReader::endArray() {
  expect(kEndArray, "END_ARRAY");
  ++m_pos;
  pop();
}

void JsonReader::beginObject() {
  expect(kBeginObject, "BEGIN_OBJECT");
  ++m_pos;
  push(ScopeKind::Object);
}

void JsonReader::endObject() {
  expect(kEndObject, "END_OBJECT");
  ++m_pos;
  pop();
}

std::string_view JsonReader::nextName() {
  const Token& token = expect(kName, "a name");
  ++m_pos;
  // The returned view points into the shared arena, so it must not outlive the last reader that
  // holds this document.
  const std::string_view name = m_document->text(token);
  m_stack.back().name = name;
  return name;
}

// Consumes the name only on a match and returns its index. On -1, for an unlisted name or a token
// that is no name, nothing has moved, so the caller can still use `nextName` or `skipName`.
int JsonReader::selectName(std::span<const std::string_view> names) {
  const Token& token = peekToken();
  if (token.kind != kName) {
    return -1;
  }
  const std::string_view name = m_document->text(token);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) {
      ++m_pos;
      m_stack.back().name = name;
      return static_cast<int>(i);
    }
  }
  return -1;
}

void JsonReader::skipName() { nextName(); }

std::string JsonReader::nextString() {
  const Token& token = peekToken();
  if (token.kind != kString && token.kind != kNumber) {
    typeError("a string", tokenName(publicToken(token.kind)));
  }
  ++m_pos;
  afterValue();
  // A number yields its literal text, so 1.50 keeps its last zero.
  return std::string(m_document->text(token));
}

// On -1 the value is still unread, which lets the enumeration and family adapters fetch it with
// `nextString` for their messages. A number gives -1 even if its text equals one of the values.
int JsonReader::selectString(std::span<const std::string_view> values) {
  const Token& token = peekToken();
  if (token.kind != kString) {
    return -1;
  }
  const std::string_view text = m_document->text(token);
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i] == text) {
      ++m_pos;
      afterValue();
      return static_cast<int>(i);
    }
  }
  return -1;
}

bool JsonReader::nextBoolean() {
  const Token& token = expect(kBoolean, "a boolean");
  ++m_pos;
  afterValue();
  return token.boolValue;
}

void JsonReader::nextNull() {
  expect(kNull, "null");
  ++m_pos;
  afterValue();
}

double JsonReader::nextDouble() {
  const Token& token = peekToken();
  if (token.kind != kString && token.kind != kNumber) {
    typeError("a double", tokenName(publicToken(token.kind)));
  }
  const std::string_view text = m_document->text(token);
  double value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  const char* mantissa = first;
  // `first` moves along with `mantissa`, so a second sign, as in "+-5", is found where a digit is
  // expected and is refused.
  if (first != last && *first == '+' && token.kind == kString) {
    mantissa = ++first;  // from_chars takes no plus sign
  } else if (first != last && *first == '-') {
    mantissa = first + 1;
  }
  // A digit or a point first: from_chars would also take "inf", "infinity" and "nan".
  const bool numeric =
      mantissa != last && (*mantissa == '.' || (*mantissa >= '0' && *mantissa <= '9'));
  const auto result = std::from_chars(first, last, value);
  // Stopping before `last` means trailing characters, as in "1.5x". A range error is let through
  // here because it still has to be split into too large and too small.
  if (!numeric || result.ptr != last ||
      (result.ec != std::errc() && result.ec != std::errc::result_out_of_range)) {
    typeError("a double", text);
  }
  // from_chars reports both cases with the same code and leaves `value` unset, so the order of
  // magnitude decides: "1e400" has order 401 and throws, "1e-400" has order -399 and becomes zero
  // with its sign kept.
  if (result.ec == std::errc::result_out_of_range) {
    // Too small a magnitude reads as zero; too large one would be an infinity.
    if (decimalOrder(std::string_view(first, static_cast<std::size_t>(last - first))) > 0) {
      throw JsonDataException("JSON forbids NaN and infinities: " +
                              std::string(text.front() == '-' ? "-Infinity" : "Infinity") +
                              " at path " + path());
    }
    value = text.front() == '-' ? -0.0 : 0.0;
  }
  ++m_pos;
  afterValue();
  return value;
}

std::int64_t JsonReader::nextLong() {
  const Token& token = peekToken();
  if (token.kind == kNumber && token.isInt64) {
    ++m_pos;
    afterValue();
    return token.intValue;
  }
  if (token.kind != kString && token.kind != kNumber) {
    typeError("a long", tokenName(publicToken(token.kind)));
  }
  const std::string_view text = m_document->text(token);
  // Reached by strings and by numbers not stored as an integer: "42", 5.0 and 1e3 are accepted,
  // while 1.5 and 9223372036854775808 are not.
  const auto value = wholeNumber(text, std::numeric_limits<std::int64_t>::min(),
                                 std::numeric_limits<std::int64_t>::max());
  if (!value) {
    typeError("a long", text);
  }
  ++m_pos;
  afterValue();
  return *value;
}

std::int32_t JsonReader::nextInt() {
  const Token& token = peekToken();
  if (token.kind != kString && token.kind != kNumber) {
    typeError("an int", tokenName(publicToken(token.kind)));
  }
  const std::string_view text = m_document->text(token);
  std::optional<std::int64_t> value;
  if (token.kind == kNumber && token.isInt64) {
    // Out of range leaves `value` empty, so 3000000000 ends in the same type error as a fraction,
    // and the cast at the end cannot lose digits.
    if (token.intValue >= std::numeric_limits<std::int32_t>::min() &&
        token.intValue <= std::numeric_limits<std::int32_t>::max()) {
      value = token.intValue;
    }
  } else {
    value = wholeNumber(text, std::numeric_limits<std::int32_t>::min(),
                        std::numeric_limits<std::int32_t>::max());
  }
  if (!value) {
    typeError("an int", text);
  }
  ++m_pos;
  afterValue();
  return static_cast<std::int32_t>(*value);
}

void JsonReader::skipValue() {
  const Token& first = peekToken();
  switch (first.kind) {
    // At a name only the name is skipped; the cursor then stands on its value.
    case kName:
      nextName();
      return;
    case kEndArray:
    case kEndObject:
    case kEnd:
      // `typeError` throws, so control does not run on into the next case.
      typeError("a value", tokenName(publicToken(first.kind)));
    case kBeginArray:
    case kBeginObject: {
      // Walks the tokens without touching the path; a syntax error inside is reported at
      // the path of the value being skipped.
      std::size_t depth = 0;
      // The first token raises the depth to 1 before anything can lower it, and the loop ends just
      // behind the matching end token. For `[1,[2]]` the depth goes 1, 1, 2, 2, 1, 0.
      do {
        const Token& token = peekToken();
        if (token.kind == kBeginArray || token.kind == kBeginObject) {
          ++depth;
        } else if (token.kind == kEndArray || token.kind == kEndObject) {
          --depth;
        }
        ++m_pos;
      } while (depth > 0);
      break;
    }
    default:
      ++m_pos;
  }
  // A skipped container counts as one element, however much it held.
  afterValue();
}

// The copy has its own position and scopes but shares the parsed document, so looking ahead parses
// nothing again and leaves this reader where it is.
JsonReader JsonReader::peekJson() const { return JsonReader(*this); }

// Built from the scopes, outermost first: an object at name "a", an array at index 2 and an object
// at name "b" give $.a[2].b. Before the first name of an object has been read, its part is just
// the point.
std::string JsonReader::path() const {
  std::string out = "$";
  for (const Scope& scope : m_stack) {
    if (scope.kind == ScopeKind::Array) {
      out += '[';
      out += std::to_string(scope.index);
      out += ']';
    } else if (scope.kind == ScopeKind::Object) {
      out += '.';
      out += scope.name;
    }
  }
  return out;
}

void JsonReader::endDocument() {
  // Surplus text has already been thrown by `peekToken`; this catches a caller that stops while
  // tokens of the value itself are still unread.
  if (peekToken().kind != kEnd) {
    throw JsonDataException(std::string(kNotFullyConsumed));
  }
}

}  // namespace ostrevane::util

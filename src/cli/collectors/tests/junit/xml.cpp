#include "cli/collectors/tests/junit/xml.hpp"

#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace ostrevane::cli::collectors::junit {

namespace {

// Characters that the document's own entities may produce, in total and for any one reference.
// XML_PARSE_HUGE (needed for system-out sections beyond 10 MB) switches libxml2's own
// amplification check off, so this budget stands in for it.
constexpr std::uint64_t kEntityBudget = std::uint64_t{16} << 20;
// Entity references that a document may make in all; each costs the parser a pass over the
// entity's text even when that text is empty.
constexpr std::uint64_t kMaxEntityReferences = 1'000'000;
// Entities nested deeper than this count as beyond the budget.
constexpr int kMaxEntityNesting = 64;
// Stands for an endless expansion. A quarter of the range leaves room to add: expandedSize leaves
// its loop once it reaches this value, so one more nested size plus 1 cannot overflow.
constexpr std::uint64_t kUnbounded = std::numeric_limits<std::uint64_t>::max() / 4;
constexpr std::size_t kChunkSize = std::size_t{64} << 10;

// Never NOENT (entity substitution), DTDLOAD, DTDATTR, DTDVALID or XINCLUDE.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_HUGE;

// The null result leaves an external entity without input, so nothing that a report names as
// external is opened.
xmlParserInputPtr refuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) {
  return nullptr;
}

void ignoreMessage(void*, const char*, ...) {}

// The entity loader is a setting of the whole process, so it also applies to other code there that
// uses libxml2. call_once keeps parses on several threads from repeating the setup.
void initialiseLibxml() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
    xmlSetExternalEntityLoader(refuseExternalEntity);
  });
}

std::string_view view(const xmlChar* text) {
  return text == nullptr ? std::string_view{}
                         : std::string_view(reinterpret_cast<const char*>(text));
}

std::string_view view(const xmlChar* begin, const xmlChar* end) {
  return {reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin)};
}

// `prefix:local` (or `local`) equals `name`.
bool qualifiedNameIs(const xmlChar* prefix, const xmlChar* local, std::string_view name) {
  const std::string_view l = view(local);
  if (prefix == nullptr) {
    return l == name;
  }
  const std::string_view p = view(prefix);
  // The size test comes first and keeps name[p.size()] in range. Prefix "ab" and local name "c"
  // need a name of 2 + 1 + 1 characters with the colon at index 2.
  return name.size() == p.size() + 1 + l.size() && name.substr(0, p.size()) == p &&
         name[p.size()] == ':' && name.substr(p.size() + 1) == l;
}

// Expects a valid code point; expandInAttribute filters out zero, surrogates and values above
// 0x10FFFF before the call. U+20AC takes the three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, std::uint32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

// The end of an entity reference's name starting at `pos` (just after '&' or '%'): the position
// of its ';', or npos when the text there is no reference.
std::size_t referenceEnd(std::string_view text, std::size_t pos) {
  for (std::size_t i = pos; i < text.size(); ++i) {
    const char c = text[i];
    // An empty name, as in "&;", is no reference. Callers therefore get at least one character and
    // may read name.front().
    if (c == ';') return i == pos ? std::string_view::npos : i;
    if (c == '&' || c == '%' || c == '<' || c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      return std::string_view::npos;
    }
  }
  return std::string_view::npos;
}

class SaxReader;

// The attributes of one start tag, decoded only when asked for. It borrows libxml2's array, so it
// must not be used after the startElement call that receives it.
class SaxAttributes final : public XmlAttributes {
 public:
  SaxAttributes(SaxReader& reader, const xmlChar** attributes, int count, int defaulted)
      : m_reader(reader), m_attributes(attributes), m_count(count), m_defaulted(defaulted) {}
  std::string strAttrOrDefault(std::string_view name, std::string_view fallback) const override;

 private:
  SaxReader& m_reader;
  const xmlChar** m_attributes;
  int m_count;
  int m_defaulted;
};

class SaxReader {
 public:
  SaxReader(ReportInput& input, XmlContentHandler& handler) : m_input(input), m_handler(handler) {}

  std::optional<std::string> run();

  // Charges `characters` of entity expansion; false (and the parse stopped) beyond the budget.
  bool charge(std::uint64_t characters) {
    // The first test keeps the sum in the second from overflowing, since m_charged itself never
    // passes the budget. A total of exactly 16 << 20 characters is still accepted.
    if (characters > kEntityBudget || m_charged + characters > kEntityBudget) {
      stop("entity expansion beyond " + std::to_string(kEntityBudget) + " characters");
      return false;
    }
    m_charged += characters;
    return true;
  }

  // An attribute value as libxml2 hands it over without entity substitution ("&" kept as
  // "&#38;", references to the document's entities kept as "&name;"), fully decoded.
  std::string decodeAttribute(std::string_view value);

 private:
  static SaxReader& of(void* context) { return *static_cast<SaxReader*>(context); }

  // Runs handler code from inside a libxml2 callback. A C++ exception must not unwind through the
  // parser's C frames, so it is stored or turned into a stop reason here and the parse is stopped.
  // Events that still arrive after a stop are dropped.
  template <class F>
  void guarded(F&& f) {
    if (m_stopped) return;
    try {
      f();
    } catch (const XmlUnreadable& e) {
      stop(e.what());
    } catch (...) {
      m_error = std::current_exception();
      // run rethrows m_error before it looks at the stop reason, so this text is not reported.
      stop("");
    }
  }

  // After each piece of input: the handler passes on what is ready. Not after a handler's own
  // exception, which ends everything.
  void inputParsed() {
    if (m_error) return;
    try {
      m_handler.inputParsed();
    } catch (const XmlUnreadable& e) {
      stop(e.what());
    } catch (...) {
      m_error = std::current_exception();
      stop("");
    }
  }

  // The first reason wins: when charge stops the parse and strAttrOrDefault then throws, guarded
  // calls stop again, but the message that names the limit is kept.
  void stop(std::string reason) {
    if (!m_stopReason) m_stopReason = std::move(reason);
    m_stopped = true;
    if (m_ctxt != nullptr) xmlStopParser(m_ctxt);
  }

  // The message for libxml2's first fatal error. The push parser meets the end of the input
  // only when told that there is no more, and then calls any unfinished document "extra
  // content at the end" (or, before the root element, "empty"): a later consequence of what
  // went wrong. Those are told as what they stand for.
  std::string fatalMessage(const xmlError& error) const;
  // The line of the start tag that ends at the parser's position (where its '<' stands).
  int startTagLine() const;

  std::uint64_t expandedSize(xmlEntityPtr entity, int depth);
  void expandInAttribute(xmlEntityPtr entity, std::string& out, int depth);

  static void onStartDocument(void* context);
  static void onInternalSubset(void* context, const xmlChar* name, const xmlChar* externalId,
                               const xmlChar* systemId);
  static void onEntityDecl(void* context, const xmlChar* name, int type, const xmlChar* publicId,
                           const xmlChar* systemId, xmlChar* content);
  static xmlEntityPtr onGetEntity(void* context, const xmlChar* name);
  static xmlEntityPtr onGetParameterEntity(void* context, const xmlChar* name);
  // Looks `name` up through `lookup` and charges one reference to it.
  xmlEntityPtr reference(const xmlChar* name, xmlEntityPtr (*lookup)(void*, const xmlChar*),
                         xmlEntityType internalType);
  static void onStartElement(void* context, const xmlChar* localname, const xmlChar* prefix,
                             const xmlChar* uri, int namespaceCount, const xmlChar** namespaces,
                             int attributeCount, int defaultedCount, const xmlChar** attributes);
  static void onEndElement(void* context, const xmlChar* localname, const xmlChar* prefix,
                           const xmlChar* uri);
  static void onCharacters(void* context, const xmlChar* text, int length);
  static void onError(void* context, xmlErrorPtr error);

  ReportInput& m_input;
  XmlContentHandler& m_handler;
  xmlParserCtxtPtr m_ctxt = nullptr;
  bool m_stopped = false;
  std::optional<std::string> m_stopReason;
  std::exception_ptr m_error;
  std::optional<std::string> m_firstFatal;
  // The parser has been told that the input ends.
  bool m_terminating = false;
  struct OpenElement {
    std::string name;
    int line;
  };
  std::vector<OpenElement> m_open;
  std::uint64_t m_charged = 0;
  std::uint64_t m_references = 0;
  // The entity just declared: libxml2 looks it up once right after its declaration, which
  // expands nothing.
  std::string m_declared;
  // Results of expandedSize by entity, including a marker for sizes still being worked out, so an
  // entity used many times is scanned once.
  std::unordered_map<xmlEntityPtr, std::uint64_t> m_sizes;
  // Qualified name of the current tag. The next tag overwrites it, so a handler that wants to keep
  // the name must copy it.
  std::string m_name;
};

std::string SaxAttributes::strAttrOrDefault(std::string_view name,
                                            std::string_view fallback) const {
  for (int i = 0; i < m_count; ++i) {
    // libxml2 passes five pointers per attribute: local name, prefix, namespace URI, start and end
    // of the value, which is not null-terminated. Defaulted attributes come last: with 5
    // attributes of which 2 are defaulted, indexes 3 and 4 are charged, on each read.
    const xmlChar** attribute = m_attributes + 5 * i;
    if (!qualifiedNameIs(attribute[1], attribute[0], name)) continue;
    const std::string_view value = view(attribute[3], attribute[4]);
    // Defaults declared in the document's DTD are a form of expansion too.
    if (i >= m_count - m_defaulted && !m_reader.charge(value.size())) {
      throw XmlUnreadable("entity expansion beyond the budget");
    }
    std::string decoded = value.find('&') == std::string_view::npos
                              ? std::string(value)
                              : m_reader.decodeAttribute(value);
    // An attribute that is present but empty gives the fallback, just like a missing one.
    return decoded.empty() ? std::string(fallback) : decoded;
  }
  return std::string(fallback);
}

std::string SaxReader::decodeAttribute(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '&') {
      out += value[i];
      continue;
    }
    // The decoded ampersand is plain text and is not looked at again: "&#38;lt;" gives "&lt;", not
    // "<". The loop's own ++i completes the step over five characters.
    if (value.substr(i, 5) == "&#38;") {
      out += '&';
      i += 4;
      continue;
    }
    const std::size_t end = referenceEnd(value, i + 1);
    if (end == std::string_view::npos) {
      out += value[i];
      continue;
    }
    const std::string name(value.substr(i + 1, end - i - 1));
    xmlEntityPtr entity =
        xmlGetDocEntity(m_ctxt->myDoc, reinterpret_cast<const xmlChar*>(name.c_str()));
    // xmlGetDocEntity bypasses onGetEntity, so this lookup is not charged; the checks in
    // expandInAttribute bound it instead. An undeclared name adds nothing, and its reference
    // disappears from the value.
    if (entity != nullptr) expandInAttribute(entity, out, 0);
    i = end;
  }
  return out;
}

// The replacement text with character and entity references resolved and white space made
// blanks, as attribute-value normalisation does for text that comes from an entity.
void SaxReader::expandInAttribute(xmlEntityPtr entity, std::string& out, int depth) {
  if (entity->etype == XML_INTERNAL_PREDEFINED_ENTITY) {
    out += view(entity->content);
    return;
  }
  if (entity->etype != XML_INTERNAL_GENERAL_ENTITY || entity->content == nullptr) {
    return;  // external entities are never read
  }
  // An entity that refers to itself ends here too, once the nesting passes 64. guarded catches the
  // exception when it comes back through the handler that asked for the attribute.
  if (depth > kMaxEntityNesting || out.size() > kEntityBudget) {
    throw XmlUnreadable("entity expansion beyond the budget");
  }
  const std::string_view text(reinterpret_cast<const char*>(entity->content),
                              static_cast<std::size_t>(entity->length));
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Only white space that stands literally in the entity text becomes a blank. A character
    // reference goes through appendUtf8, so "&#10;" still adds a line feed.
    if (c == '\t' || c == '\n' || c == '\r') {
      out += ' ';
      continue;
    }
    if (c != '&') {
      out += c;
      continue;
    }
    const std::size_t end = referenceEnd(text, i + 1);
    if (end == std::string_view::npos) {
      out += c;
      continue;
    }
    const std::string_view name = text.substr(i + 1, end - i - 1);
    if (name.front() == '#') {
      std::uint32_t codePoint = 0;
      const bool hex = name.size() > 1 && name[1] == 'x';
      bool valid = name.size() > (hex ? 2u : 1u);
      for (std::size_t k = hex ? 2 : 1; k < name.size() && valid; ++k) {
        const char d = name[k];
        int digit = -1;
        if (d >= '0' && d <= '9')
          digit = d - '0';
        else if (hex && d >= 'a' && d <= 'f')
          digit = d - 'a' + 10;
        else if (hex && d >= 'A' && d <= 'F')
          digit = d - 'A' + 10;
        // The limit is tested before multiplying, so codePoint stays within 32 bits however many
        // digits follow. "&#x41;" gives 4, then 4 * 16 + 1 = 65. A bad digit ends the loop, and
        // the reference adds nothing.
        valid = digit >= 0 && codePoint <= 0x10FFFF;
        codePoint = codePoint * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
      }
      if (valid && codePoint <= 0x10FFFF && codePoint != 0 &&
          !(codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        appendUtf8(out, codePoint);
      }
    } else {
      const std::string nested(name);
      xmlEntityPtr ref =
          xmlGetDocEntity(m_ctxt->myDoc, reinterpret_cast<const xmlChar*>(nested.c_str()));
      if (ref != nullptr) expandInAttribute(ref, out, depth + 1);
    }
    i = end;
  }
}

// An upper bound of the characters that a reference to `entity` expands to.
std::uint64_t SaxReader::expandedSize(xmlEntityPtr entity, int depth) {
  if (entity->etype == XML_INTERNAL_PREDEFINED_ENTITY) return 1;
  if (entity->etype != XML_INTERNAL_GENERAL_ENTITY &&
      entity->etype != XML_INTERNAL_PARAMETER_ENTITY) {
    return 0;  // external entities are never read
  }
  if (depth > kMaxEntityNesting) return kUnbounded;
  constexpr std::uint64_t kInProgress = std::numeric_limits<std::uint64_t>::max();
  // Finding the in-progress marker means that the entity refers to itself, directly or through
  // others. Its size is then unbounded, which charge refuses.
  if (const auto known = m_sizes.find(entity); known != m_sizes.end()) {
    return known->second == kInProgress ? kUnbounded : known->second;
  }
  m_sizes.emplace(entity, kInProgress);
  const bool parameter = entity->etype == XML_INTERNAL_PARAMETER_ENTITY;
  const char marker = parameter ? '%' : '&';
  const std::string_view text =
      entity->content == nullptr ? std::string_view{}
                                 : std::string_view(reinterpret_cast<const char*>(entity->content),
                                                    static_cast<std::size_t>(entity->length));
  std::uint64_t size = 0;
  for (std::size_t i = 0; i < text.size() && size < kUnbounded; ++i) {
    // In a general entity the characters of "&#65;" are counted one by one, 5 for a single
    // character, which is enough for an upper bound. With a = "xy" and b = "&a;&a;", the size of b
    // is 2 * (1 + 2) = 6.
    const std::size_t end =
        text[i] == marker && (parameter || i + 1 >= text.size() || text[i + 1] != '#')
            ? referenceEnd(text, i + 1)
            : std::string_view::npos;
    if (end == std::string_view::npos) {
      ++size;
      continue;
    }
    const std::string name(text.substr(i + 1, end - i - 1));
    const auto* key = reinterpret_cast<const xmlChar*>(name.c_str());
    xmlEntityPtr ref =
        parameter ? xmlGetParameterEntity(m_ctxt->myDoc, key) : xmlGetDocEntity(m_ctxt->myDoc, key);
    // A reference costs one pass even when it expands to nothing (or to nothing yet).
    size += 1 + (ref != nullptr ? expandedSize(ref, depth + 1) : 0);
    i = end;
  }
  size = std::min(size, kUnbounded);
  // Written by key, because the recursive calls may have added entries and invalidated an
  // iterator.
  m_sizes[entity] = size;
  return size;
}

// Creates the document object that holds the entity declarations. Without this call the later
// lookups would have nothing to search.
void SaxReader::onStartDocument(void* context) { xmlSAX2StartDocument(of(context).m_ctxt); }

void SaxReader::onInternalSubset(void* context, const xmlChar* name, const xmlChar* externalId,
                                 const xmlChar* systemId) {
  // Only the internal subset is kept; an external one is never loaded.
  xmlSAX2InternalSubset(of(context).m_ctxt, name, externalId, systemId);
}

// Handles general and parameter entities alike: libxml2 stores the declaration, and the name is
// noted so that reference can exempt the lookup that follows.
void SaxReader::onEntityDecl(void* context, const xmlChar* name, int type, const xmlChar* publicId,
                             const xmlChar* systemId, xmlChar* content) {
  SaxReader& reader = of(context);
  xmlSAX2EntityDecl(reader.m_ctxt, name, type, publicId, systemId, content);
  reader.m_declared.assign(view(name));
}

xmlEntityPtr SaxReader::reference(const xmlChar* name,
                                  xmlEntityPtr (*lookup)(void*, const xmlChar*),
                                  xmlEntityType internalType) {
  if (m_stopped) return nullptr;
  xmlEntityPtr entity = lookup(m_ctxt, name);
  // Any lookup clears the name, so only the first one after a declaration can be exempt. Otherwise
  // merely declaring an entity would use up budget.
  const bool justDeclared = !m_declared.empty() && view(name) == m_declared;
  m_declared.clear();
  // Predefined entities such as "&lt;" and external ones have another type and pass without
  // charge.
  if (entity == nullptr || entity->etype != internalType || justDeclared) {
    return entity;
  }
  if (++m_references > kMaxEntityReferences) {
    stop("more than " + std::to_string(kMaxEntityReferences) + " entity references");
    // To the parser the entity now looks undeclared, but run reports the stop reason ahead of any
    // parser error.
    return nullptr;
  }
  // Sizes are upper bounds over everything declared when they are first needed; every nested
  // reference made while expanding is charged again on its own, so a size that missed a later
  // declaration still costs at least its own text.
  if (!charge(1 + expandedSize(entity, 0))) {
    return nullptr;
  }
  return entity;
}

xmlEntityPtr SaxReader::onGetEntity(void* context, const xmlChar* name) {
  return of(context).reference(
      name, [](void* ctxt, const xmlChar* n) { return xmlSAX2GetEntity(ctxt, n); },
      XML_INTERNAL_GENERAL_ENTITY);
}

xmlEntityPtr SaxReader::onGetParameterEntity(void* context, const xmlChar* name) {
  return of(context).reference(
      name, [](void* ctxt, const xmlChar* n) { return xmlSAX2GetParameterEntity(ctxt, n); },
      XML_INTERNAL_PARAMETER_ENTITY);
}

void SaxReader::onStartElement(void* context, const xmlChar* localname, const xmlChar* prefix,
                               const xmlChar*, int, const xmlChar**, int attributeCount,
                               int defaultedCount, const xmlChar** attributes) {
  SaxReader& reader = of(context);
  reader.guarded([&] {
    reader.m_name.assign(view(prefix));
    if (prefix != nullptr) reader.m_name += ':';
    reader.m_name += view(localname);
    reader.m_open.push_back(OpenElement{reader.m_name, reader.startTagLine()});
    const SaxAttributes list(reader, attributes, attributeCount, defaultedCount);
    reader.m_handler.startElement(reader.m_name, list);
  });
}

void SaxReader::onEndElement(void* context, const xmlChar* localname, const xmlChar* prefix,
                             const xmlChar*) {
  SaxReader& reader = of(context);
  reader.guarded([&] {
    reader.m_name.assign(view(prefix));
    if (prefix != nullptr) reader.m_name += ':';
    reader.m_name += view(localname);
    if (!reader.m_open.empty()) reader.m_open.pop_back();
    reader.m_handler.endElement(reader.m_name);
  });
}

// Receives plain text, ignorable white space and CDATA sections alike. libxml2 may deliver one
// text in several calls, so a handler has to join them.
void SaxReader::onCharacters(void* context, const xmlChar* text, int length) {
  SaxReader& reader = of(context);
  reader.guarded([&] {
    reader.m_handler.characters(
        std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)));
  });
}

void SaxReader::onError(void* context, xmlErrorPtr error) {
  SaxReader& reader = of(context);
  if (error == nullptr || error->level != XML_ERR_FATAL || reader.m_firstFatal) return;
  std::string message = reader.fatalMessage(*error);
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
    message.pop_back();
  }
  if (error->line > 0) {
    message = "line " + std::to_string(error->line) + ": " + message;
  }
  reader.m_firstFatal = std::move(message);
}

std::string SaxReader::fatalMessage(const xmlError& error) const {
  constexpr std::string_view kNoStartTag = "Start tag expected, '<' not found";
  if (error.code == XML_ERR_DOCUMENT_EMPTY) {
    // The input is not empty (that is told before parsing): the root element's start tag was
    // due and something else came.
    return std::string(kNoStartTag);
  }
  if (error.code == XML_ERR_DOCUMENT_END && m_terminating && m_ctxt != nullptr &&
      m_ctxt->instate != XML_PARSER_EPILOG) {
    // Raised at the end of the input, not for anything after the root element.
    if (m_ctxt->instate == XML_PARSER_CDATA_SECTION) {
      return "CData section not finished";
    }
    if (!m_open.empty()) {
      return "Premature end of data in tag " + m_open.back().name + " line " +
             std::to_string(m_open.back().line);
    }
    if (m_ctxt->instate == XML_PARSER_DTD) {
      return "DOCTYPE improperly terminated";
    }
    return std::string(kNoStartTag);
  }
  return error.message == nullptr ? "malformed XML" : error.message;
}

int SaxReader::startTagLine() const {
  const xmlParserInputPtr input = m_ctxt == nullptr ? nullptr : m_ctxt->input;
  if (input == nullptr || input->base == nullptr || input->cur == nullptr) return 0;
  const std::string_view before(reinterpret_cast<const char*>(input->base),
                                static_cast<std::size_t>(input->cur - input->base));
  // No '<' can stand inside a start tag, so the last one before the position is its own.
  const std::size_t open = before.rfind('<');
  if (open == std::string_view::npos) return input->line;
  const std::string_view tag = before.substr(open);
  return input->line - static_cast<int>(std::count(tag.begin(), tag.end(), '\n'));
}

// xmlFreeParserCtxt does not free the document that xmlSAX2StartDocument left in myDoc, so it is
// freed first, while the context can still be read.
struct ContextDeleter {
  void operator()(xmlParserCtxtPtr ctxt) const {
    if (ctxt->myDoc != nullptr) {
      xmlFreeDoc(ctxt->myDoc);
      ctxt->myDoc = nullptr;
    }
    xmlFreeParserCtxt(ctxt);
  }
};

// libxml2 prints some messages through its per-thread generic handler; keep them off the
// terminal for the duration of a parse.
class SilentGenericErrors {
 public:
  SilentGenericErrors() : m_handler(xmlGenericError), m_context(xmlGenericErrorContext) {
    xmlSetGenericErrorFunc(nullptr, ignoreMessage);
  }
  ~SilentGenericErrors() { xmlSetGenericErrorFunc(m_context, m_handler); }
  // A copy would restore the saved handler a second time, possibly over one that was set in
  // between.
  SilentGenericErrors(const SilentGenericErrors&) = delete;
  SilentGenericErrors& operator=(const SilentGenericErrors&) = delete;

 private:
  xmlGenericErrorFunc m_handler;
  void* m_context;
};

std::optional<std::string> SaxReader::run() {
  initialiseLibxml();
  const SilentGenericErrors silent;

  xmlSAXHandler sax;
  std::memset(&sax, 0, sizeof sax);
  sax.initialized = XML_SAX2_MAGIC;
  sax.startDocument = onStartDocument;
  sax.internalSubset = onInternalSubset;
  sax.entityDecl = onEntityDecl;
  sax.getEntity = onGetEntity;
  sax.getParameterEntity = onGetParameterEntity;
  sax.startElementNs = onStartElement;
  sax.endElementNs = onEndElement;
  sax.characters = onCharacters;
  sax.ignorableWhitespace = onCharacters;
  sax.cdataBlock = onCharacters;
  sax.serror = onError;
  sax.warning = ignoreMessage;
  sax.error = ignoreMessage;
  sax.fatalError = ignoreMessage;

  std::vector<char> buffer(kChunkSize);
  auto readChunk = [&](std::size_t offset) -> std::optional<std::size_t> {
    try {
      return m_input.read(buffer.data() + offset, buffer.size() - offset);
    } catch (const std::exception& e) {
      m_stopReason = std::string("read error: ") + e.what();
    } catch (...) {
      m_stopReason = "read error";
    }
    return std::nullopt;
  };

  // The first bytes decide the encoding (byte-order mark or the declaration's own bytes).
  std::size_t initial = 0;
  while (initial < 4) {
    const auto n = readChunk(initial);
    if (!n) return m_stopReason;
    if (*n == 0) break;
    initial += *n;
  }
  const bool atEnd = initial < 4;
  if (initial == 0) {
    // The push parser would call an empty stream "extra content at the end".
    return std::string("Document is empty");
  }

  std::unique_ptr<xmlParserCtxt, ContextDeleter> ctxt(xmlCreatePushParserCtxt(
      &sax, this, buffer.data(), static_cast<int>(initial), m_input.name().c_str()));
  if (!ctxt) {
    return std::string("the XML parser could not be created");
  }
  m_ctxt = ctxt.get();
  xmlCtxtUseOptions(m_ctxt, kParseOptions);

  bool finished = atEnd;
  if (atEnd) {
    m_terminating = true;
    xmlParseChunk(m_ctxt, nullptr, 0, 1);
    inputParsed();
  }
  while (!finished && !m_stopped && !(m_ctxt->disableSAX && !m_ctxt->wellFormed)) {
    const auto n = readChunk(0);
    if (!n) {
      m_stopped = true;
      break;
    }
    if (*n == 0) {
      m_terminating = true;
      xmlParseChunk(m_ctxt, nullptr, 0, 1);
      finished = true;
    } else {
      xmlParseChunk(m_ctxt, buffer.data(), static_cast<int>(*n), 0);
    }
    inputParsed();
  }
  const bool wellFormed = m_ctxt->wellFormed != 0;
  m_ctxt = nullptr;
  ctxt.reset();

  if (m_error) std::rethrow_exception(m_error);
  if (m_stopReason) return m_stopReason;
  if (!wellFormed || !finished) {
    return m_firstFatal ? *m_firstFatal : std::string("the document is not well-formed XML");
  }
  try {
    m_handler.endDocument();
  } catch (const XmlUnreadable& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

}  // namespace

// Gives nothing on success, otherwise the reason. On failure the handler may already have received
// part of the document, so whatever it built from that is incomplete.
std::optional<std::string> readXml(ReportInput& input, XmlContentHandler& handler) {
  SaxReader reader(input, handler);
  return reader.run();
}

}  // namespace ostrevane::cli::collectors::junit

#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cli/collectors/tests/test_result_parser.hpp"

// A streaming, non-validating XML reader for test reports. Names are the qualified names as
// written (no namespace processing: "j:testsuite" is not "testsuite"). It reads nothing from
// outside the document: no external entity, no external DTD, no network. Entities that the
// document declares itself are expanded within a fixed budget; beyond it the document is
// unreadable. The encoding comes from the document (byte-order mark or declaration, else UTF-8);
// every text handed out is UTF-8.
namespace ostrevane::cli::collectors::junit {

// The attributes of one start tag.
class XmlAttributes {
 public:
  virtual ~XmlAttributes() = default;
  // The value of the attribute named `name`, or `fallback` when there is none or it is empty.
  // A value of blanks is returned unchanged.
  virtual std::string strAttrOrDefault(std::string_view name,
                                       std::string_view fallback = {}) const = 0;
};

// Receives the document's elements and character data in document order.
class XmlContentHandler {
 public:
  virtual ~XmlContentHandler() = default;
  virtual void startElement(std::string_view name, const XmlAttributes& attributes) = 0;
  virtual void endElement(std::string_view name) = 0;
  // Character data, CDATA sections included, in pieces of any size.
  virtual void characters(std::string_view text) = 0;
  // The reader has parsed all it has read so far, and reads on (or ends): a moment to pass on
  // what is ready. Also after a fatal error or a stop, for what came before it.
  virtual void inputParsed() {}
  // The whole document has been read and is well-formed.
  virtual void endDocument() = 0;
};

// Thrown by a handler to declare the document unreadable (e.g. beyond a budget of its own).
class XmlUnreadable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads `input` to its end (or to the first fatal error), calling `handler`. Returns nothing
// when the document was read, else the reason it could not be (the parser's message, the read
// error, a budget exceeded). Exceptions that the handler throws, other than XmlUnreadable,
// stop the parse and are rethrown.
std::optional<std::string> readXml(ReportInput& input, XmlContentHandler& handler);

}  // namespace ostrevane::cli::collectors::junit

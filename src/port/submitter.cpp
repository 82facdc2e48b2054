/*
 * Checks "type:id" text and splits it into a typed submitter. The factory attaches the format
 * rule, whereas building from a type and an id joins them and calls the constructor directly; the
 * constructor itself does the splitting.
 */
#include "port/submitter.hpp"

#include "text/error_kinds.hpp"
#include "text/whitespace.hpp"

namespace ostrevane::port {

// The tests run in order, so "robot:" reports the type and not the missing id.
void SubmitterFormat::operator()(const std::string& text) const {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) {
    throw InvalidArgument("Invalid submitter format of '" + text + "': Expected 'type:id'");
  }
  const std::string_view type = std::string_view(text).substr(0, colon);
  if (!submitterTypeNamed(type)) {
    throw InvalidArgument("Invalid submitter type of '" + std::string(type) + "'");
  }
  if (text::isBlank(std::string_view(text).substr(colon + 1))) {
    throw InvalidArgument("Invalid submitter id in '" + text + "'");
  }
}

namespace {

SubmitterType typeOf(const std::string& text) {
  const std::size_t colon = text.find(':');
  const auto type = colon == std::string::npos
                        ? std::nullopt
                        : submitterTypeNamed(std::string_view(text).substr(0, colon));
  if (!type) {
    // Only reached when construct runs without the rule; the factory reports it.
    throw InvalidArgument("Invalid submitter format of '" + text + "': Expected 'type:id'");
  }
  return *type;
}

}  // namespace

// Member order matters: `typeOf` throws when there is no colon, so the id is cut only after one is
// known to exist.
Submitter::Submitter(ValueKey key, std::string text)
    : OstrevaneValue(key, std::move(text)),
      m_type(typeOf(value())),
      m_id(value().substr(value().find(':') + 1)) {}

const ValueFactory<Submitter>& Submitter::factory() {
  static const auto kFactory =
      textFactory<Submitter>("ostrevane.port.Submitter", SubmitterFormat{});
  return kFactory;
}

// No type name holds a colon, so an id such as "a:b" survives the split whole.
Submitter Submitter::of(SubmitterType type, std::string_view id) {
  std::string text(name(type));
  text += ':';
  text += id;
  return Submitter(ValueKey{}, std::move(text));
}

}  // namespace ostrevane::port

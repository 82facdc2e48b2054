/*
 * Declares the options of a link and builds the link event from their values. Constructing the
 * object registers the options with the command; event() reads them later.
 */
#include "cli/inline/link_options.hpp"

#include <utility>

#include "cli/parser/option_builder.hpp"
#include "data/builders/link.hpp"
#include "data/data_event_id.hpp"
#include "port/ostrevane_randoms.hpp"

namespace ostrevane::cli::in_line {

// The url option takes a pair of functions, one from text to Uri and one back to text for display.
LinkOptions::LinkOptions(parser::Command& command)
    : m_label(command, parser::textOption("--label").help("Label of link").required()),
      m_group(command, parser::textOption("--group").help("Group link belongs to").optional()),
      m_url(command, parser::valueOption<port::Uri>(
                         "--url", [](const std::string& text) { return port::Uri::of(text); },
                         [](const port::Uri& uri) { return uri.toString(); })
                         .help("Url")
                         .required()) {}

data::DataEvent LinkOptions::event(port::OstrevaneRandoms& randoms, io::Clock& clock,
                                   std::optional<std::string> relatedTo) const {
  data::DataEventId id = port::random(data::DataEventId::factory(), randoms);
  const std::int64_t timestamp = clock.millis();
  // The builder takes the url before the group, unlike the order of the options. The group may be
  // empty.
  return data::builders::Link(std::move(id), timestamp, m_label.value(), m_url.value(),
                              m_group.value(), std::move(relatedTo));
}

}  // namespace ostrevane::cli::in_line

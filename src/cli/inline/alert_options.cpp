/*
 * Declares the options of an alert and builds the alert event from their values. The text passes
 * through alertText as the option is read, so event() uses it without further conversion.
 */
#include "cli/inline/alert_options.hpp"

#include "cli/options/enum_option.hpp"
#include "cli/parser/option_builder.hpp"
#include "data/builders/alert.hpp"
#include "data/data_event_id.hpp"
#include "port/ostrevane_randoms.hpp"

namespace ostrevane::cli::in_line {

namespace {

using data::attributes::AlertSeverity;

parser::OptionDefinition<AlertSeverity> typeOption() {
  return options::enumOption<AlertSeverity>("--type").help("Type of the alert").required();
}

parser::OptionDefinition<std::string> textOption() {
  return parser::valueOption<std::string>("--text", alertText, parser::showText)
      .help("Text displayed in the alert")
      .required();
}

}  // namespace

AlertOptions::AlertOptions(parser::Command& command)
    : m_type(command, typeOption()), m_text(command, textOption()) {}

// Id and time are taken in separate statements because C++ leaves the evaluation order of call
// arguments open.
data::DataEvent AlertOptions::event(port::OstrevaneRandoms& randoms, io::Clock& clock,
                                    std::optional<std::string> relatedTo) const {
  data::DataEventId id = port::random(data::DataEventId::factory(), randoms);
  const std::int64_t timestamp = clock.millis();
  return data::builders::Alert(std::move(id), timestamp, m_type.value(), m_text.value(),
                               std::move(relatedTo));
}

// One pass without an escape for the backslash itself: of two backslashes before an "n", the first
// stays and the second makes the line feed. A lone backslash at the end is kept.
std::string alertText(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      result += '\n';
      ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

}  // namespace ostrevane::cli::in_line

#pragma once

#include <optional>
#include <string>

#include "cli/io/clock.hpp"
#include "cli/parser/command.hpp"
#include "cli/parser/option.hpp"
#include "data/attributes/attribute_enums.hpp"
#include "data/data_event.hpp"

namespace ostrevane::port {
class OstrevaneRandoms;
}

namespace ostrevane::cli::in_line {

// The options of `alert`, on the command line (submit alert) and in in-line lines alike:
// --type, one of note, tip, important, warning, caution (exact names), and --text, in which
// every backslash-n pair becomes a line feed. Both required. A member of the command adds
// them to it in that order.
class AlertOptions {
 public:
  explicit AlertOptions(parser::Command& command);

  // The alert of the settled values: a new id drawn from `randoms`, then the clock read once.
  data::DataEvent event(port::OstrevaneRandoms& randoms, io::Clock& clock,
                        std::optional<std::string> relatedTo) const;

 private:
  parser::Option<data::attributes::AlertSeverity> m_type;
  parser::Option<std::string> m_text;
};

// `text` with every backslash-n pair, taken from left to right, replaced by a line feed.
std::string alertText(const std::string& text);

}  // namespace ostrevane::cli::in_line

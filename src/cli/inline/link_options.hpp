#pragma once

#include <optional>
#include <string>

#include "cli/io/clock.hpp"
#include "cli/parser/command.hpp"
#include "cli/parser/option.hpp"
#include "data/data_event.hpp"
#include "port/uri.hpp"

namespace ostrevane::port {
class OstrevaneRandoms;
}

namespace ostrevane::cli::in_line {

// The options of `link`, on the command line (submit link) and in in-line lines alike:
// --label (required), --group (optional), --url (required, through Uri::of). A member of the
// command adds them to it in that order.
class LinkOptions {
 public:
  explicit LinkOptions(parser::Command& command);

  // The link of the settled values: a new id drawn from `randoms`, then the clock read once.
  data::DataEvent event(port::OstrevaneRandoms& randoms, io::Clock& clock,
                        std::optional<std::string> relatedTo) const;

 private:
  parser::Option<std::string> m_label;
  parser::Option<std::optional<std::string>> m_group;
  parser::Option<port::Uri> m_url;
};

}  // namespace ostrevane::cli::in_line

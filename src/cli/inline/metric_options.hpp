#pragma once

#include <optional>
#include <string>

#include "cli/io/clock.hpp"
#include "cli/parser/command.hpp"
#include "cli/parser/option.hpp"
#include "data/data_event.hpp"

namespace ostrevane::port {
class OstrevaneRandoms;
}

namespace ostrevane::cli::in_line {

// The options of `metric`, on the command line (submit metric) and in in-line lines alike:
// --name (required text) and --value (required, read by metricValue; shown in command events
// in the double text, "1.0E7"). A member of the command adds them to it in that order.
class MetricOptions {
 public:
  explicit MetricOptions(parser::Command& command);

  // The metric of the settled values: a new id drawn from `randoms`, then the clock read once;
  // "metric.value" holds the value's decimal (decimalOf), so NaN and the infinities throw
  // NumberFormat here.
  data::DataEvent event(port::OstrevaneRandoms& randoms, io::Clock& clock,
                        std::optional<std::string> relatedTo) const;

 private:
  parser::Option<std::string> m_name;
  parser::Option<double> m_value;
};

}  // namespace ostrevane::cli::in_line

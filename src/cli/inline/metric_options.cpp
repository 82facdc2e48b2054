/*
 * Declares the options of a metric and builds the metric event from their values. The value is
 * held as a double and becomes a decimal only when the event is built.
 */
#include "cli/inline/metric_options.hpp"

#include <utility>

#include "cli/inline/metric_value.hpp"
#include "cli/parser/option_builder.hpp"
#include "data/builders/metric.hpp"
#include "data/data_event_id.hpp"
#include "port/ostrevane_randoms.hpp"
#include "util/double_text.hpp"

namespace ostrevane::cli::in_line {

// Reading and showing are separate functions, so the input "1e7" is shown as "1.0E7".
MetricOptions::MetricOptions(parser::Command& command)
    : m_name(command,
             parser::textOption("--name").help("Name of the metric to collect").required()),
      m_value(command, parser::valueOption<double>(
                           "--value", metricValue,
                           [](const double& value) { return util::doubleText(value); })
                           .help("Value of the metric to collect")
                           .metavar("float")
                           .required()) {}

data::DataEvent MetricOptions::event(port::OstrevaneRandoms& randoms, io::Clock& clock,
                                     std::optional<std::string> relatedTo) const {
  data::DataEventId id = port::random(data::DataEventId::factory(), randoms);
  const std::int64_t timestamp = clock.millis();
  // metricValue accepts "NaN" and "Infinity", so such a value fails only here, after an id has
  // been drawn and the clock read.
  return data::builders::Metric(std::move(id), timestamp, m_name.value(),
                                util::decimalOf(m_value.value()), std::move(relatedTo));
}

}  // namespace ostrevane::cli::in_line

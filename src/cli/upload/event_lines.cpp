/*
 * Builds the text of the events member one event at a time, and stops for good at the first failed
 * validation.
 */
#include "cli/upload/event_lines.hpp"

#include "data/validators/composite_data_event_validator.hpp"

namespace ostrevane::cli::upload {

bool EventLines::add(data::DataEvent event, const data::AttributeMap& defaults, bool verbose) {
  if (invalid) {
    return false;
  }
  const auto& validator = data::validators::CompositeDataEventValidator::instance();
  core::OstrevaneResult<data::DataEvent> result =
      validator.validate(data::with(std::move(event), defaults));
  if (result.isFailure()) {
    invalid = result.failure();
    return false;
  }
  const data::DataEvent& valid = result.value();
  data::appendCompactJson(lines, valid);
  lines += "\r\n";
  if (verbose) {
    collected.push_back("Collected event " + valid.id().toString() + " of type " +
                        valid.type().toString());
  }
  // A failing event returns before this line, so an invalid event after three good ones leaves
  // count at 3, its own zero-based index.
  ++count;
  return true;
}

}  // namespace ostrevane::cli::upload

/*
 * Routes an event to the validator of its type and returns that validator's result as it is. The
 * validators are shared instances created on first use, so an event of one type does not construct
 * the others.
 */
#include "data/validators/composite_data_event_validator.hpp"

#include "data/validators/alert_validator.hpp"
#include "data/validators/build_stage_validator.hpp"
#include "data/validators/commit_validator.hpp"
#include "data/validators/file_validator.hpp"
#include "data/validators/link_validator.hpp"
#include "data/validators/metric_validator.hpp"
#include "data/validators/note_validator.hpp"
#include "data/validators/ostrevane_event_validator.hpp"
#include "data/validators/test_result_validator.hpp"

namespace ostrevane::data::validators {

const CompositeDataEventValidator& CompositeDataEventValidator::instance() {
  static const CompositeDataEventValidator kInstance;
  return kInstance;
}

// The nine type texts differ, so at most one branch matches and the order of the tests does not
// affect the result. A new type needs its own branch here as well as a constant.
ValidationResult CompositeDataEventValidator::validate(const DataEvent& event) const {
  const DataEventType& type = event.type();
  if (type == DataEventType::alert()) {
    return AlertValidator::instance().validate(event);
  }
  if (type == DataEventType::buildStage()) {
    return BuildStageValidator::instance().validate(event);
  }
  if (type == DataEventType::ostrevane()) {
    return OstrevaneEventValidator::instance().validate(event);
  }
  if (type == DataEventType::commit()) {
    return CommitValidator::instance().validate(event);
  }
  if (type == DataEventType::file()) {
    return FileValidator::instance().validate(event);
  }
  if (type == DataEventType::link()) {
    return LinkValidator::instance().validate(event);
  }
  if (type == DataEventType::metric()) {
    return MetricValidator::instance().validate(event);
  }
  if (type == DataEventType::note()) {
    return NoteValidator::instance().validate(event);
  }
  if (type == DataEventType::testResult()) {
    return TestResultValidator::instance().validate(event);
  }
  // Reached by any other non-empty type: "deploy", for example, gives "Could not validate event of
  // type deploy".
  return ValidationResult::failure(core::EventValidationFailed{
      "Could not validate event of type " + type.value(), "Missing validator"});
}

}  // namespace ostrevane::data::validators

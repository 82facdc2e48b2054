/*
 * Holds the event type's factory and its nine predefined types, each a function-local static, so
 * none depends on the initialisation order of other translation units.
 */
#include "data/data_event_type.hpp"

namespace ostrevane::data {

const port::ValueFactory<DataEventType>& DataEventType::factory() {
  static const auto kFactory =
      port::nonEmptyTextFactory<DataEventType>("ostrevane.data.DataEventType");
  return kFactory;
}

// Each expansion defines one accessor whose value is made by `of` on the first call and then
// shared by reference.
#define OSTREVANE_EVENT_TYPE(function, text)       \
  const DataEventType& DataEventType::function() { \
    static const DataEventType kType = of(text);   \
    return kType;                                  \
  }

OSTREVANE_EVENT_TYPE(testResult, "test-result")
OSTREVANE_EVENT_TYPE(metric, "metric")
OSTREVANE_EVENT_TYPE(file, "file")
OSTREVANE_EVENT_TYPE(alert, "alert")
OSTREVANE_EVENT_TYPE(commit, "commit")
OSTREVANE_EVENT_TYPE(note, "note")
OSTREVANE_EVENT_TYPE(link, "link")
OSTREVANE_EVENT_TYPE(buildStage, "build-stage")
OSTREVANE_EVENT_TYPE(ostrevane, "ostrevane")

#undef OSTREVANE_EVENT_TYPE

}  // namespace ostrevane::data

/*
 * Builds a test-result event and, unlike the other builders here, takes attachments from the
 * caller.
 */
#include "data/builders/test_result.hpp"

#include "data/attributes/data_event_attribute_keys.hpp"

namespace ostrevane::data::builders {

using Keys = attributes::DataEventAttributeKeys;

// The duration is stored as given, with no start or end time to check it against.
DataEvent TestResult(DataEventId id, std::int64_t timestamp, DataEventStatus status,
                     attributes::TestResultCategory category, std::string name,
                     std::string className, std::string suite, std::int64_t duration,
                     std::optional<std::string> message, std::optional<std::string> relatedTo,
                     DataEvent::Attachments attachments) {
  // The attachments are moved into the event, while message and relatedTo go through their keys.
  // Attribute order differs from parameter order, so match values by key when changing either.
  return DataEvent(DataEventType::testResult(), std::move(id), timestamp, status,
                   std::move(attachments),
                   attributes::attributes({
                       Keys::DURATION.of(duration),
                       Keys::RELATED_TO.of(relatedTo),
                       Keys::TEST_CATEGORY.of(category),
                       Keys::TEST_NAME.of(name),
                       Keys::TEST_CLASS.of(className),
                       Keys::TEST_SUITE.of(suite),
                       Keys::TEST_MESSAGE.of(message),
                   }));
}

}  // namespace ostrevane::data::builders

#pragma once

#include <string>

#include "port/ostrevane_value.hpp"
#include "port/value_factory.hpp"
#include "util/value_type_mappings.hpp"

namespace ostrevane::data {

// An event's kind. Any non-empty text is a type; only validation rejects a type without a
// validator. The program's nine types are the constants below.
class DataEventType final : public port::OstrevaneValue<DataEventType> {
 public:
  using OstrevaneValue::OstrevaneValue;
  // Non-empty text; qualified name "ostrevane.data.DataEventType".
  static const port::ValueFactory<DataEventType>& factory();

  static const DataEventType& testResult();  // "test-result"
  static const DataEventType& metric();      // "metric"
  static const DataEventType& file();        // "file"
  static const DataEventType& alert();       // "alert"
  static const DataEventType& commit();      // "commit"
  static const DataEventType& note();        // "note"
  static const DataEventType& link();        // "link"
  static const DataEventType& buildStage();  // "build-stage"
  static const DataEventType& ostrevane();   // "ostrevane": the program's own events
};

}  // namespace ostrevane::data

// JSON: the value's text.
template <>
struct ostrevane::util::JsonAdapter<ostrevane::data::DataEventType>
    : ostrevane::util::JsonValueTextMapping<ostrevane::data::DataEventType> {};

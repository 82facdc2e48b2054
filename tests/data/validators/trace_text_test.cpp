/*
 * Pins how an exception chain is written as text: one line per exception with its kind and
 * message, deeper ones introduced by "Caused by: ", and a line break after the last. One test
 * starts from failing attribute reads, the other from standard nested exceptions.
 */
#include "data/validators/trace_text.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "data/attributes/data_event_attribute_keys.hpp"

namespace ostrevane::data::validators {
namespace {

using attributes::AttributeMap;
using attributes::AttributeReadFailure;
using attributes::DataEventAttributeKeys;

std::string traceOfRead(const AttributeMap& map) {
  try {
    (void)DataEventAttributeKeys::BUILD_STAGE_STARTED_AT.read(map);
  } catch (const AttributeReadFailure& failure) {
    return traceText(failure);
  }
  return "no failure";
}

TEST(TraceTextTest, KindMessageAndCauses) {
  EXPECT_EQ(traceOfRead({}),
            "ostrevane.data.attributes.AttributeReadFailure: attribute 'buildStage.startedAt' is "
            "required\n");
  // The value exists but does not parse, so a cause line follows; the missing value above has
  // none.
  EXPECT_EQ(traceOfRead({{"buildStage.startedAt", "12:00"}}),
            "ostrevane.data.attributes.AttributeReadFailure: attribute 'buildStage.startedAt' must "
            "be integer\nCaused by: ostrevane.core.NumberFormat: For input string: \"12:00\"\n");
}

TEST(TraceTextTest, OtherErrorsAndNestedOnes) {
  // A standard exception is labelled std::exception, not by its concrete class.
  EXPECT_EQ(traceText(std::runtime_error("plain")), "std::exception: plain\n");
  try {
    try {
      throw InvalidArgument("inner");
    } catch (...) {
      // Must run inside the handler, because it captures the exception being handled as the nested
      // one.
      std::throw_with_nested(std::runtime_error("outer"));
    }
  } catch (const std::exception& error) {
    EXPECT_EQ(traceText(error),
              "std::exception: outer\nCaused by: ostrevane.core.InvalidArgument: inner\n");
  }
}

}  // namespace
}  // namespace ostrevane::data::validators

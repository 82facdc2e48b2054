#pragma once

// Runs the JUnit report parser in process over bytes held in memory, with a real attachments
// directory, the production random source and a terminal whose standard error is kept.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "adapter/production_randoms.hpp"
#include "cli/collectors/tests/junit/junit_test_result_parser.hpp"
#include "cli/io/terminal.hpp"
#include "data/data_event.hpp"
#include "support/run_context_builder.hpp"
#include "support/temp_dir.hpp"

namespace ostrevane::cli::collectors::junit::testing {

// Milliseconds since the Unix epoch of 2024-03-01T12:00:00 UTC.
inline constexpr std::int64_t kMarch1Noon = 1'709'294'400'000;
inline constexpr std::int64_t kCreationTime = 1'600'000'000'000;

// The attribute's value, or "<absent>".
inline std::string attr(const data::DataEvent& event, std::string_view key) {
  const std::string* value = event.attributes().find(key);
  return value == nullptr ? "<absent>" : *value;
}

inline std::string category(const data::DataEvent& event) { return attr(event, "test.category"); }

class JUnitParserTest : public ::testing::Test {
 protected:
  std::vector<data::DataEvent> parse(const std::string& xml, const JUnitTestResultParser& parser) {
    MemoryReportInput input("reports/TEST-sample.xml", xml);
    const ParseContext context{clock, randoms, attachments.path(), &terminal};
    return parser.parseTestResults(context, input, kCreationTime);
  }
  std::vector<data::DataEvent> parse(const std::string& xml) { return parse(xml, m_parser); }

  std::string stderrText() const { return err.str(); }

  cli::testing::FixedClock clock;
  adapter::ProductionRandoms randoms;
  ostrevane::testing::TempDir attachments;
  std::ostringstream out;
  std::ostringstream err;
  io::Terminal terminal{out, err};

 private:
  JUnitTestResultParser m_parser;
};

}  // namespace ostrevane::cli::collectors::junit::testing

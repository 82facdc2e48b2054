#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "cli/collectors/tests/test_result_parser.hpp"
#include "cli/io/clock.hpp"
#include "data/data_event.hpp"
#include "data/data_event_id.hpp"
#include "port/ostrevane_randoms.hpp"

namespace ostrevane::cli::collectors::junit {

// Runs the in-line command lines of one suite's captured standard output; the events refer to
// `relatedTo`, the suite's output event.
using InlineCommands = std::function<std::vector<data::DataEvent>(
    io::Clock& clock, port::OstrevaneRandoms& randoms, const data::DataEventId& relatedTo,
    std::string_view systemOut)>;

// Turns a JUnit XML report into "test-result" events: per suite its cases in document order,
// its classes in the order of their first case, the suite itself (unless a class is named like
// the suite: that class then stands for it), the in-line command events of its system-out, and
// the suite's output event (the suite or its own class) moved last when its system-out or
// system-err became an attachment. Collector id "junit".
class JUnitTestResultParser final : public TestResultParser {
 public:
  // Without `inlineCommands` no in-line command runs.
  explicit JUnitTestResultParser(InlineCommands inlineCommands = {});

  // A report that cannot be read gives no events and one line on the context's standard error
  // naming the report and the reason.
  std::vector<data::DataEvent> parseTestResults(const ParseContext& context, ReportInput& input,
                                                std::int64_t creationTimeMillis) const override;

  // The same events handed to `sink` in the same order, each suite's as soon as the suite (and
  // every suite that began before it) has ended. Returns false for a report that cannot be read
  // (after the line on standard error): the events handed over so far must then be dropped.
  bool streamTestResults(const ParseContext& context, ReportInput& input,
                         std::int64_t creationTimeMillis,
                         const std::function<void(data::DataEvent&&)>& sink) const override;

 private:
  InlineCommands m_inlineCommands;
};

// The one shared instance, which runs the in-line commands of system-out.
const JUnitTestResultParser& junitTestResultParser();

}  // namespace ostrevane::cli::collectors::junit

#pragma once

#include <cstdint>
#include <vector>

#include "cli/collectors/tests/test_result_parser.hpp"

namespace ostrevane::cli::collectors::dart {

// The parser of the Dart test runner's JSON reporter output (collector id "dart"): one
// "test-case" result for each test that the report starts, in the order of the tests' first
// "testStart" messages, with what the test printed and raised as its message and as a
// "messages.txt" attachment.
class DartTestResultParser final : public TestResultParser {
 public:
  // The one shared instance.
  static const DartTestResultParser& instance();

  // `anchorTimeMillis` must be the report file's last-modification time (reportTime() says
  // so to the collection frame): the message with the greatest time is placed there, since the
  // reporter's times have no stated origin and the file is last written when the run ends.
  // Every line is decoded before anything is written; a report that cannot be read or
  // decoded (a blank line, a "null" line, a byte-order mark) prints "Failure(reason=<kind>:
  // <message>)" on the context's terminal, control characters escaped, writes no attachment and
  // gives no events. An attachment that cannot be written is thrown.
  std::vector<data::DataEvent> parseTestResults(const ParseContext& context, ReportInput& input,
                                                std::int64_t anchorTimeMillis) const override;
  // A FIFO or a folder found in place of a reporter file is one that cannot be read: its
  // "Failure(reason=…)" line, and the collection goes on.
  bool readsNoRegularFileAsUnreadable() const override { return true; }
  // The report is held whole: it is read no further than it held when it was opened (one that
  // reported a size of 0 then, no further than adapter::kSizelessFileLimit). One that goes on
  // past that bound is one that cannot be read: its "Failure(reason=…)" line.
  std::optional<adapter::ReadBound> readBound() const override { return adapter::ReadBound{}; }

 private:
  DartTestResultParser();
};

}  // namespace ostrevane::cli::collectors::dart

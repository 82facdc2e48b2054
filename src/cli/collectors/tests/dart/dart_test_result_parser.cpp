/*
 * Turns a test report with one JSON record per line into one test-case event per started test. The
 * report is decoded whole, then indexed by id, and then each start record is joined with its
 * suite, groups, messages and end. The tables and the helpers work on pointers into the decoded
 * records, so that vector must stay alive and unchanged until the last result is built. Record
 * times count from an origin of the report's own and are shifted so that the latest one falls on
 * the anchor time.
 */
#include "cli/collectors/tests/dart/dart_test_result_parser.hpp"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "cli/collectors/tests/dart/events/dart_test_event.hpp"
#include "data/attributes/attribute_enums.hpp"
#include "data/builders/test_result.hpp"
#include "data/builders/wrapping.hpp"
#include "data/data_event_id.hpp"
#include "port/ostrevane_randoms.hpp"
#include "text/control_characters.hpp"
#include "text/error_kinds.hpp"
#include "text/lines.hpp"
#include "text/utf8.hpp"
#include "text/whitespace.hpp"
#include "util/json_codec.hpp"

namespace ostrevane::cli::collectors::dart {
namespace {

using data::DataEvent;
using data::DataEventStatus;
using data::builders::wrappingAdd;
using data::builders::wrappingSubtract;

constexpr std::string_view kMessagesName = "messages.txt";

// "<kind>: <message>", or the kind alone when there is no message. C++ errors carry no
// qualified type name, so the program's own errors give theirs (NamedError) and any other
// error shows as "std::exception".
std::string describe(const std::exception& error) {
  // The pointer form of dynamic_cast gives null for an error of another type instead of throwing.
  const auto* named = dynamic_cast<const NamedError*>(&error);
  std::string text(named != nullptr ? named->kindName() : std::string_view("std::exception"));
  const std::string_view message = error.what();
  if (!message.empty()) {
    text += ": ";
    text += message;
  }
  return text;
}

std::string readAll(ReportInput& input) {
  std::string bytes;
  std::string buffer(64 * 1024, '\0');
  while (const std::size_t n = input.read(buffer.data(), buffer.size())) {
    // A read may fill only part of the buffer, so just the n bytes it gave are taken; a read of 0
    // ends the loop.
    bytes.append(buffer, 0, n);
  }
  return bytes;
}

// Every line of the report as one record; the first line that fails ends the reading.
std::vector<DartTestEvent> decodeLines(ReportInput& input) {
  // Converted as a whole, since a multi-byte character may lie across two 64 KiB reads. The text
  // needs a name of its own because the lines are views into it.
  const std::string text = text::toValidUtf8(readAll(input));
  const auto adapter = util::OstrevaneCliJson.adapterFor<DartTestEvent>();
  std::vector<DartTestEvent> records;
  for (const std::string_view line : text::splitLines(text)) {
    std::optional<DartTestEvent> record = adapter.fromJson(line);
    // A line without a value fails the report just as a malformed one does, so no partial list is
    // returned.
    if (!record) {
      throw util::JsonNullValueException();
    }
    records.push_back(std::move(*record));
  }
  return records;
}

// The records by id. Pointers into the decoded records, which outlive the tables.
struct Tables {
  // For suites, groups, starts and ends, a later record with the same id replaces the earlier one.
  std::unordered_map<std::int32_t, const Suite*> suites;
  std::unordered_map<std::int32_t, const Group*> groups;
  // Kept apart because an unordered_map has no order to give the results in.
  std::vector<std::int32_t> startOrder;  // ids in the order of their first "testStart"
  std::unordered_map<std::int32_t, const TestStartEvent*> starts;
  // Printed messages and errors share one list per test, in report order.
  std::unordered_map<std::int32_t, std::vector<const TestMessage*>> messages;
  std::unordered_map<std::int32_t, const TestDoneEvent*> ends;
};

// Takes the records by reference and stores addresses inside them. Kinds of record not tested for
// below are passed over.
Tables tablesOf(const std::vector<DartTestEvent>& records) {
  Tables tables;
  for (const DartTestEvent& record : records) {
    if (const auto* suite = std::get_if<SuiteEvent>(&record)) {
      tables.suites[suite->suite.id] = &suite->suite;
    } else if (const auto* group = std::get_if<GroupEvent>(&record)) {
      tables.groups[group->group.id] = &group->group;
    } else if (const auto* start = std::get_if<TestStartEvent>(&record)) {
      // Starts for the ids 3, 5 and 3 give the order 3, 5, with the second record of test 3 in
      // use: a repeated start changes the data but neither adds a result nor moves it.
      auto [entry, added] = tables.starts.try_emplace(start->test.id, start);
      if (added) {
        tables.startOrder.push_back(start->test.id);
      } else {
        entry->second = start;
      }
    } else if (const auto* print = std::get_if<MessageEvent>(&record)) {
      tables.messages[print->getTestID()].push_back(print);
    } else if (const auto* error = std::get_if<ErrorEvent>(&record)) {
      tables.messages[error->getTestID()].push_back(error);
    } else if (const auto* end = std::get_if<TestDoneEvent>(&record)) {
      tables.ends[end->testID] = end;
    }
  }
  return tables;
}

// The record under `id`, or null.
template <class R>
const R* lookup(const std::unordered_map<std::int32_t, const R*>& table, std::int32_t id) {
  // Uses find rather than operator[], which would insert a null entry and cannot be called on a
  // const table.
  const auto found = table.find(id);
  return found == table.end() ? nullptr : found->second;
}

// `text` without the first occurrence of `part`; unchanged when `part` is empty or absent.
std::string removeFirst(std::string_view text, std::string_view part) {
  const std::size_t at = part.empty() ? std::string_view::npos : text.find(part);
  if (at == std::string_view::npos) {
    return std::string(text);
  }
  // Blanks around the removed part stay: "A B" without "A" is " B". Callers trim where that
  // matters.
  std::string result(text.substr(0, at));
  result += text.substr(at + part.size());
  return result;
}

// The file name of a suite's path, "\" read as "/"; empty when the path ends with one.
std::string suiteNameOf(const Suite* suite) {
  if (suite == nullptr || !suite->path) {
    return {};
  }
  std::string path = *suite->path;
  // Done on any platform, so "test\a\b_test.dart" gives "b_test.dart" wherever the report is read.
  std::replace(path.begin(), path.end(), '\\', '/');
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A group's name without the first occurrence of its parent's name, or nothing without a name.
std::optional<std::string> labelOf(const Group& group, const Tables& tables) {
  if (!group.name) {
    return std::nullopt;
  }
  if (group.parentID) {
    // Only the direct parent counts. When its record or its name is absent, the group keeps its
    // full name.
    if (const Group* parent = lookup(tables.groups, *group.parentID);
        parent != nullptr && parent->name) {
      return removeFirst(*group.name, *parent->name);
    }
  }
  return group.name;
}

// Joins the group labels from the outside in. Groups named "", "A" and "A B", each the parent of
// the next, give "A > B": the blank label is skipped and the parent's name is cut from the third.
// With no label left, the suite name stands in, which may itself be empty.
std::string classNameOf(const std::vector<const Group*>& groups, const Tables& tables,
                        const std::string& suiteName) {
  std::string className;
  for (const Group* group : groups) {
    const std::optional<std::string> label = labelOf(*group, tables);
    if (!label || text::isBlank(*label)) {
      continue;
    }
    if (!className.empty()) {
      className += " > ";
    }
    className += text::trim(*label);
  }
  return className.empty() ? suiteName : className;
}

DataEventStatus statusOf(const TestDoneEvent* end) {
  // The test started but the report holds no end for it, as when the run was broken off.
  if (end == nullptr) {
    return DataEventStatus::cancelled;
  }
  // Checked before the result, so a skipped test counts as skipped even when its result is
  // success.
  if (end->skipped) {
    return DataEventStatus::skipped;
  }
  // Any result other than success counts as failed.
  return end->result == DartTestResult::success ? DataEventStatus::successful
                                                : DataEventStatus::failed;
}

DataEvent testResultOf(const TestStartEvent& start, const Tables& tables, std::int64_t base,
                       const ParseContext& context) {
  const Test& test = start.test;
  const TestDoneEvent* end = lookup(tables.ends, test.id);
  const Suite* suite = lookup(tables.suites, test.suiteID);
  std::vector<const Group*> groups;
  for (const std::int32_t id : test.groupIDs) {
    // A group id without a record is left out, so the last group kept may not be the last one
    // listed.
    if (const Group* group = lookup(tables.groups, id)) {
      groups.push_back(group);
    }
  }
  // A start at 1200 and an end at 1500 give 300; a test without an end gets 0.
  const std::int64_t duration = end != nullptr ? wrappingSubtract(end->time, start.time) : 0;
  // Drawn before the attachment is made, which needs it; it is moved away only when the event is
  // built.
  data::DataEventId id = port::random(data::DataEventId::factory(), context.randoms);

  std::string text;
  if (const auto messages = tables.messages.find(test.id); messages != tables.messages.end()) {
    // A flag rather than a test for empty text, so that an empty first message still keeps its
    // line: "" and "x" give "\nx".
    bool first = true;
    for (const TestMessage* message : messages->second) {
      if (!first) {
        text += '\n';
      }
      first = false;
      text += message->message();
    }
  }
  std::vector<data::DataEventAttachment> attachments;
  // The attachment gets the trimmed text, while the event's message below keeps its outer blanks.
  // This must come before the text is moved from.
  if (auto attachment = TestResultParser::maybeCreateAttachment(context.attachmentsDir, id,
                                                                kMessagesName, text::trim(text))) {
    attachments.push_back(std::move(*attachment));
  }

  const std::string suiteName = suiteNameOf(suite);
  std::string className = classNameOf(groups, tables, suiteName);
  // A view into the records, or empty when there is no group or the last one has no name, which
  // leaves the test name whole apart from trimming.
  const std::string_view innermost =
      !groups.empty() && groups.back()->name ? std::string_view(*groups.back()->name) : "";
  // In a group "A B", the test "A B adds two" becomes "adds two".
  std::string name(text::trim(removeFirst(test.name, innermost)));
  std::optional<std::string> message;
  // Blank text leaves the message absent rather than empty.
  if (!text::isBlank(text)) {
    message = std::move(text);
  }
  return data::builders::TestResult(std::move(id), wrappingAdd(base, start.time), statusOf(end),
                                    data::attributes::TestResultCategory::testCase, std::move(name),
                                    std::move(className), suiteName, duration, std::move(message),
                                    std::nullopt, std::move(attachments));
}

}  // namespace

const DartTestResultParser& DartTestResultParser::instance() {
  static const DartTestResultParser kInstance;
  return kInstance;
}

DartTestResultParser::DartTestResultParser()
    : TestResultParser(data::attributes::DataEventCollectorId::factory().of("dart"),
                       ReportTime::lastModified) {}

std::vector<DataEvent> DartTestResultParser::parseTestResults(const ParseContext& context,
                                                              ReportInput& input,
                                                              std::int64_t anchorTimeMillis) const {
  std::vector<DartTestEvent> records;
  // Only the decoding is guarded: an error while the results are built reaches the caller. A
  // report that fails here gives no events, and the reason is shown only if there is a terminal.
  try {
    records = decodeLines(input);
  } catch (const std::exception& error) {
    if (context.terminal != nullptr) {
      // The reason quotes the report (its name, its keys and values): its control characters
      // are shown escaped, so that it stays one line and drives no terminal.
      context.terminal->println("Failure(reason=" + text::escapeControlCharacters(describe(error)) +
                                ")");
    }
    return {};
  }

  // Taken over the records of every kind, not just the ends of tests.
  std::optional<std::int64_t> latest;
  for (const DartTestEvent& record : records) {
    const std::int64_t time = getTime(record);
    latest = latest ? std::max(*latest, time) : time;
  }
  // With an anchor of 10000 and a latest time of 1500 the base is 8500, so a test that started at
  // 1200 is stamped 9700.
  const std::int64_t base = wrappingSubtract(anchorTimeMillis, latest.value_or(0));

  const Tables tables = tablesOf(records);
  std::vector<DataEvent> results;
  results.reserve(tables.startOrder.size());
  for (const std::int32_t id : tables.startOrder) {
    // at() finds each id, since an id enters the order only together with its entry in starts.
    results.push_back(testResultOf(*tables.starts.at(id), tables, base, context));
  }
  return results;
}

}  // namespace ostrevane::cli::collectors::dart

/*
 * Runs one report collection: finds the files, opens each as an input for the parser, tags the
 * events the parser produces and closes the whole with a timing event. Each report is its own
 * transaction on the sink: events are accepted as they come, then committed once the report is
 * parsed and its file closed, or rolled back. The overload for a plain event sink wraps it in a
 * buffer and runs the same loop, so both follow the same rules. An error ends the run after the
 * rollback, while a report the parser declares unreadable is dropped and the loop goes on.
 */
#include "cli/collectors/tests/test_result_collector.hpp"

#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "adapter/file_times.hpp"
#include "cli/files/file_discovery.hpp"
#include "data/attributes/collector_attributes.hpp"
#include "data/builders/ostrevane_event.hpp"
#include "port/ostrevane_randoms.hpp"
#include "text/control_characters.hpp"

namespace ostrevane::cli::collectors {

FileReportInput::FileReportInput(const std::filesystem::path& path, std::string name,
                                 bool noRegularFileOnRead, std::optional<adapter::ReadBound> bound)
    : m_name(std::move(name)), m_sizelessLimit(bound ? bound->sizelessLimit : 0) {
  std::error_code error;
  m_file = adapter::RegularFile::open(path, error, bound);
  if (error) {
    std::system_error failure(error, "Cannot open report " + text::escapeControlCharacters(m_name));
    // A directory can show up as either of these two errors, so both count as no regular file.
    const bool noRegularFile =
        error == adapter::notRegularFile() || error == std::errc::is_a_directory;
    // Both conditions must hold to defer the error. A file that is missing or may not be read
    // still throws here, even when the parser asked for deferral.
    if (!noRegularFile || !noRegularFileOnRead) {
      throw failure;
    }
    m_openError = std::move(failure);
  }
}

std::size_t FileReportInput::read(char* buffer, std::size_t size) {
  if (m_openError) {
    throw *m_openError;
  }
  // Once closed, the input reads as ended instead of failing.
  if (!m_file.isOpen()) {
    return 0;
  }
  std::error_code error;
  const std::size_t n = m_file.read(buffer, size, error);
  if (error) {
    throw std::system_error(error, "Cannot read report " + m_name);
  }
  // Zero bytes normally mean the end of the report, but also come back when the bound cut it.
  // Without this check a truncated report would pass for a complete one.
  if (n == 0 && m_file.cut()) {
    throw std::runtime_error("Cannot read report " + text::escapeControlCharacters(m_name) +
                             ": more than " + std::to_string(m_sizelessLimit) +
                             " bytes (limit for a file that reports no size)");
  }
  return n;
}

void FileReportInput::close() {
  if (const std::error_code error = m_file.close()) {
    throw std::system_error(error, "Cannot close report " + m_name);
  }
}

std::int64_t reportFileTimeMillis(const std::filesystem::path& file, ReportTime choice) {
  const adapter::FileTimes times = adapter::readFileTimes(file);
  return choice == ReportTime::lastModified ? times.lastModifiedMillis
                                            : times.creationOrModifiedMillis();
}

namespace {

// Holds a report's events until the report is done, for a sink that cannot take them back.
class BufferedReportSink final : public ReportEventSink {
 public:
  explicit BufferedReportSink(const EventSink& sink) : m_sink(&sink) {}
  void accept(const data::DataEvent& event) override { m_pending.push_back(event); }
  void commit() override {
    // If the sink throws midway, the events already handed over stay there. The collector's
    // rollback then only drops the pending list.
    for (const data::DataEvent& event : m_pending) {
      (*m_sink)(event);
    }
    // Emptied so that the next report's commit does not deliver these events again.
    m_pending.clear();
  }
  void rollback() override { m_pending.clear(); }

 private:
  const EventSink* m_sink;
  std::vector<data::DataEvent> m_pending;
};

}  // namespace

void collectAndParseTestResults(io::Clock& clock, port::OstrevaneRandoms& randoms,
                                const std::filesystem::path& root,
                                const std::filesystem::path& attachmentsDir,
                                const std::vector<std::string>& include,
                                const std::vector<std::string>& exclude,
                                const TestResultParser& parser, const EventSink& sink,
                                io::Terminal& terminal) {
  // The buffer keeps only a pointer to the sink, which is enough because both outlive this call.
  BufferedReportSink buffered(sink);
  collectAndParseTestResults(clock, randoms, root, attachmentsDir, include, exclude, parser,
                             buffered, terminal);
}

void collectAndParseTestResults(io::Clock& clock, port::OstrevaneRandoms& randoms,
                                const std::filesystem::path& root,
                                const std::filesystem::path& attachmentsDir,
                                const std::vector<std::string>& include,
                                const std::vector<std::string>& exclude,
                                const TestResultParser& parser, ReportEventSink& sink,
                                io::Terminal& terminal) {
  // Read before the search, so the timing event covers it.
  const std::int64_t startedAt = clock.millis();
  // The run's clock is the system clock in UTC; the parsers get it too, so that a test's
  // clock reaches them.
  const ParseContext context{clock, randoms, attachmentsDir, &terminal};
  for (const std::filesystem::path& file : files::collectFiles(root, include, exclude)) {
    try {
      FileReportInput input(file, file.string(), parser.readsNoRegularFileAsUnreadable(),
                            parser.readBound());
      const std::int64_t fileTime = reportFileTimeMillis(file, parser.reportTime());
      const data::attributes::CollectorAttributes collector(parser.collectorId(),
                                                            files::asLocalPathTo(file, root));
      // The group's entries once for the whole report, not once an event.
      const data::AttributeMap collectorEntries = collector.toAttributeMap();
      const bool read =
          parser.streamTestResults(context, input, fileTime, [&](data::DataEvent&& event) {
            // The collector entries are added last, so they win over attributes of the same name
            // set by the parser.
            sink.accept(data::with(std::move(event), collectorEntries));
          });
      // Closed before the commit, so that a failed close still rolls the report's events back.
      input.close();
      if (read) {
        sink.commit();
      } else {
        sink.rollback();
      }
    } catch (...) {
      // Also reached when opening the file, reading its time or committing fails; there may then
      // be no events to drop.
      sink.rollback();
      throw;
    }
  }
  const std::int64_t completedAt = clock.millis();
  sink.accept(data::builders::OstrevaneEvent(
      port::random(data::DataEventId::factory(), randoms), completedAt,
      data::attributes::OstrevaneEventCategory::collectTestResults, startedAt, completedAt));
  // The timing event needs its own commit, or a buffering sink would never pass it on. With
  // reports A (read) and B (unreadable), the sink ends up with A's events and this one.
  sink.commit();
}

}  // namespace ostrevane::cli::collectors

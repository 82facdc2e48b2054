#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/regular_file.hpp"
#include "cli/io/clock.hpp"
#include "cli/io/terminal.hpp"
#include "data/attributes/data_event_collector_id.hpp"
#include "data/data_event.hpp"
#include "data/data_event_attachment.hpp"
#include "data/data_event_id.hpp"

namespace ostrevane::port {
class OstrevaneRandoms;
}

namespace ostrevane::cli::collectors {

// The bytes of one report, read front to back. Parsers take this rather than a path so that
// tests and fuzz targets can feed them from memory.
class ReportInput {
 public:
  virtual ~ReportInput() = default;
  // Reads up to `size` bytes into `buffer`; 0 at the end. Throws on a read error.
  virtual std::size_t read(char* buffer, std::size_t size) = 0;
  // The report's name for messages (its path as found).
  virtual const std::string& name() const = 0;
};

// A report held in memory.
class MemoryReportInput final : public ReportInput {
 public:
  MemoryReportInput(std::string name, std::string bytes)
      : m_name(std::move(name)), m_bytes(std::move(bytes)) {}
  std::size_t read(char* buffer, std::size_t size) override;
  const std::string& name() const override { return m_name; }

 private:
  std::string m_name;
  std::string m_bytes;
  std::size_t m_pos = 0;
};

// What a parser needs of the run besides the report itself.
struct ParseContext {
  io::Clock& clock;
  port::OstrevaneRandoms& randoms;
  const std::filesystem::path& attachmentsDir;
  // Where a parser prints the one line that reports an unreadable report (standard
  // output or error, as the parser's kind says).
  io::Terminal* terminal = nullptr;
};

// Which time of a report file the collector hands its parser as the report's time.
enum class ReportTime {
  creation,      // the birth time, where the file system records one, else the last modification
  lastModified,  // for reports whose times count back from when the file was last written
};

// Base of the test-report parsers. Each concrete parser exists once, with its fixed id.
class TestResultParser {
 public:
  explicit TestResultParser(data::attributes::DataEventCollectorId collectorId,
                            ReportTime reportTime = ReportTime::creation)
      : m_collectorId(std::move(collectorId)), m_reportTime(reportTime) {}
  virtual ~TestResultParser() = default;
  TestResultParser(const TestResultParser&) = delete;
  TestResultParser& operator=(const TestResultParser&) = delete;

  const data::attributes::DataEventCollectorId& collectorId() const { return m_collectorId; }
  ReportTime reportTime() const { return m_reportTime; }
  // Whether a found report that is no regular file when it is opened (a FIFO or a folder put in
  // its place after the search) is taken as a report that cannot be read: no events and the
  // parser's own line, the collection going on. By default it is one that cannot be opened,
  // which ends the collection.
  virtual bool readsNoRegularFileAsUnreadable() const { return false; }
  // How far a report file is read, for a parser that holds its report whole; by default to its
  // end.
  virtual std::optional<adapter::ReadBound> readBound() const { return std::nullopt; }

  // The events of one report in the order they go to the sink. `creationTimeMillis` is the
  // report file's time of reportTime(), in milliseconds since the epoch. A report that cannot be
  // read or decoded gives no events; any other error (an attachment that cannot be written) is
  // thrown.
  virtual std::vector<data::DataEvent> parseTestResults(const ParseContext& context,
                                                        ReportInput& input,
                                                        std::int64_t creationTimeMillis) const = 0;

  // The same events handed to `sink` in the same order, possibly while the report is still
  // being read. Returns false for a report that cannot be read: the events handed over so far
  // must then be dropped. By default the events of parseTestResults.
  virtual bool streamTestResults(const ParseContext& context, ReportInput& input,
                                 std::int64_t creationTimeMillis,
                                 const std::function<void(data::DataEvent&&)>& sink) const;

  // Writes `content` as "<attachmentsDir>/<id>-<name>" and describes it as a "text/plain"
  // attachment with the file's absolute path; a blank content writes nothing and gives
  // nothing. Throws std::runtime_error naming the path when the file cannot be written.
  static std::optional<data::DataEventAttachment> maybeCreateAttachment(
      const std::filesystem::path& attachmentsDir, const data::DataEventId& dataEventId,
      std::string_view name, std::string_view content);

 private:
  data::attributes::DataEventCollectorId m_collectorId;
  ReportTime m_reportTime;
};

}  // namespace ostrevane::cli::collectors

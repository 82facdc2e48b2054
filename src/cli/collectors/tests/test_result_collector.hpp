#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "adapter/regular_file.hpp"
#include "cli/collectors/event_sink.hpp"
#include "cli/collectors/tests/test_result_parser.hpp"
#include "cli/io/clock.hpp"
#include "cli/io/terminal.hpp"

namespace ostrevane::port {
class OstrevaneRandoms;
}

namespace ostrevane::cli::collectors {

// A report file opened for reading. close() reports a failed close; the destructor closes
// silently (after an earlier error, that error is the one that counts).
class FileReportInput final : public ReportInput {
 public:
  // Opens `path` for reading; `name` is the report's name for messages. Throws
  // std::system_error naming the report (its control characters escaped) when it cannot be
  // opened, and so for what is no regular file: a directory, or a FIFO, which is not waited on.
  // With `noRegularFileOnRead`, that error for what is no regular file is thrown by the first
  // read() instead, so that a parser which guards its reading takes the report as unreadable.
  // With `bound`, the report is read no further than it (adapter::ReadBound).
  FileReportInput(const std::filesystem::path& path, std::string name,
                  bool noRegularFileOnRead = false,
                  std::optional<adapter::ReadBound> bound = std::nullopt);

  // Throws std::system_error naming the report on a read error, and std::runtime_error naming
  // it and the bound at the bound of a report that reported a size of 0 and goes on past it
  // ("Cannot read report <name>: more than 67108864 bytes (limit for a file that reports no
  // size)"), the name's control characters escaped.
  std::size_t read(char* buffer, std::size_t size) override;
  const std::string& name() const override { return m_name; }
  // Throws std::system_error naming the report when closing fails.
  void close();

 private:
  adapter::RegularFile m_file;
  std::string m_name;
  std::optional<std::system_error> m_openError;
  std::uint64_t m_sizelessLimit = 0;
};

// The time of `file` that `choice` names, in milliseconds since the epoch: its birth time
// where the file system records one, else its last modification; or its last modification.
// Throws std::system_error when the file's times cannot be read.
std::int64_t reportFileTimeMillis(const std::filesystem::path& file, ReportTime choice);

// Finds the reports under `root` by the globs (collectFiles) and hands each one, in path
// order, to `parser` with its file time; tags every event with the parser's collector id and
// the report's path relative to `root` (replacing such attributes in place) and gives them to
// the sink, file by file. Ends with one "collect-test-results" timing event from a clock read
// before the search to one read after the last report. Any error leaves at once: events of
// earlier reports stay in the sink, no timing event follows. `terminal` is where the parser
// reports a report it cannot read.
void collectAndParseTestResults(io::Clock& clock, port::OstrevaneRandoms& randoms,
                                const std::filesystem::path& root,
                                const std::filesystem::path& attachmentsDir,
                                const std::vector<std::string>& include,
                                const std::vector<std::string>& exclude,
                                const TestResultParser& parser, const EventSink& sink,
                                io::Terminal& terminal);

// The same, streaming: each report's events go to `sink` as the parser makes them, and the
// sink commits after each report that was read to its end and closed; an unreadable report, or
// an error, rolls its events back (an error then propagates).
void collectAndParseTestResults(io::Clock& clock, port::OstrevaneRandoms& randoms,
                                const std::filesystem::path& root,
                                const std::filesystem::path& attachmentsDir,
                                const std::vector<std::string>& include,
                                const std::vector<std::string>& exclude,
                                const TestResultParser& parser, ReportEventSink& sink,
                                io::Terminal& terminal);

}  // namespace ostrevane::cli::collectors

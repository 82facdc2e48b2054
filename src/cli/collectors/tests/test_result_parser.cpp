/*
 * Holds the parts that parsers share: an input over bytes in memory, the default streaming built
 * on the parser's list of events, and the writing of text attachments to files named after their
 * event.
 */
#include "cli/collectors/tests/test_result_parser.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "adapter/termination_signals.hpp"
#include "text/whitespace.hpp"

namespace ostrevane::cli::collectors {

std::size_t MemoryReportInput::read(char* buffer, std::size_t size) {
  // Never more than what is left: 10 bytes read through a buffer of 4 give 4, 4, 2 and then 0, the
  // end.
  const std::size_t n = std::min(size, m_bytes.size() - m_pos);
  std::memcpy(buffer, m_bytes.data() + m_pos, n);
  m_pos += n;
  return n;
}

bool TestResultParser::streamTestResults(const ParseContext& context, ReportInput& input,
                                         std::int64_t creationTimeMillis,
                                         const std::function<void(data::DataEvent&&)>& sink) const {
  // The full list is built before the first event goes out, so a parse that throws hands the sink
  // nothing.
  for (data::DataEvent& event : parseTestResults(context, input, creationTimeMillis)) {
    sink(std::move(event));
  }
  return true;
}

std::optional<data::DataEventAttachment> TestResultParser::maybeCreateAttachment(
    const std::filesystem::path& attachmentsDir, const data::DataEventId& dataEventId,
    std::string_view name, std::string_view content) {
  // Blank by the Unicode white-space set, so a text of no-break spaces writes nothing.
  if (text::isBlank(content)) {
    return std::nullopt;
  }
  const std::filesystem::path file = std::filesystem::absolute(
      attachmentsDir / (dataEventId.toString() + "-" + std::string(name)));
  // Declared outside the block so that the guard covers only the creation of the file, not the
  // writing.
  std::ofstream out;
  {
    // Parsers write attachments on worker threads, which a termination signal does not stop.
    const adapter::TemporaryEntryCreation creation;
    out.open(file, std::ios::binary | std::ios::trunc);
  }
  if (out) {
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Closing flushes the buffered bytes, and a failure there sets the stream state that the check
    // below reads.
    out.close();
  }
  if (!out) {
    throw std::runtime_error("Could not write the attachment " + file.string() + ": " +
                             std::strerror(errno));
  }
  return data::DataEventAttachment{std::string(name), file.string(), "text/plain"};
}

}  // namespace ostrevane::cli::collectors

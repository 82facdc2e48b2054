#include "cli/collectors/ostrevane/ostrevane_collector.hpp"

#include <cstddef>
#include <stdexcept>

#include "cli/files/file_discovery.hpp"
#include "data/attributes/collector_attributes.hpp"
#include "data/builders/ostrevane_event.hpp"
#include "port/ostrevane_randoms.hpp"
#include "text/control_characters.hpp"
#include "text/whitespace.hpp"

namespace ostrevane::cli::collectors {

namespace {

const data::attributes::DataEventCollectorId& ostrevaneCollectorId() {
  static const data::attributes::DataEventCollectorId kId =
      data::attributes::DataEventCollectorId::factory().of("ostrevane");
  return kId;
}

// The file's events; a line that is no event names the file and the line, since the codec's
// message alone ("JSON document was not fully consumed.") leaves a CI log reader guessing.
std::vector<data::DataEvent> readEventFile(const std::filesystem::path& file,
                                           const std::string& source) {
  std::size_t failedLine = 0;
  try {
    return data::readDataEvents(file, &failedLine);
  } catch (const std::exception& error) {
    if (failedLine == 0) {
      throw;
    }
    const std::string reason = error.what();
    // A "null" line fails with an error that carries no message.
    throw std::runtime_error("Invalid event in " + text::escapeControlCharacters(source) +
                             " at line " + std::to_string(failedLine) + ": " +
                             (text::isBlank(reason) ? std::string("no event (null)") : reason));
  }
}

}  // namespace

void collectAndParseOstrevaneEvents(io::Clock& clock, port::OstrevaneRandoms& randoms,
                                    const std::filesystem::path& root,
                                    const std::vector<std::string>& include,
                                    const std::vector<std::string>& exclude,
                                    const EventSink& sink) {
  const std::vector<std::filesystem::path> found = files::collectFiles(root, include, exclude);
  // Read after the search: this timing event, unlike the test reports', leaves it out.
  const std::int64_t startedAt = clock.millis();
  for (const std::filesystem::path& file : found) {
    const std::string source = files::asLocalPathTo(file, root);
    const data::attributes::CollectorAttributes collector(ostrevaneCollectorId(), source);
    std::vector<data::DataEvent> tagged;
    for (const data::DataEvent& event : readEventFile(file, source)) {
      tagged.push_back(data::with(event, collector));
    }
    for (const data::DataEvent& event : tagged) {
      sink(event);
    }
  }
  const std::int64_t completedAt = clock.millis();
  sink(data::builders::OstrevaneEvent(
      port::random(data::DataEventId::factory(), randoms), completedAt,
      data::attributes::OstrevaneEventCategory::collect, startedAt, completedAt));
}

}  // namespace ostrevane::cli::collectors

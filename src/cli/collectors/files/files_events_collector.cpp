/*
 * Finds the matching files in one search, then turns them into events one at a time, giving an
 * event to the sink before the next file is begun. The clock is read around the whole run as well
 * as per file, and the closing event carries those outer two readings. Nothing is caught here, so
 * an exception from the search or the sink ends the run without the closing event.
 */
#include "cli/collectors/files/files_events_collector.hpp"

#include <cstdint>

#include "cli/files/file_discovery.hpp"
#include "cli/run/print_info.hpp"
#include "core/mime_types.hpp"
#include "data/attributes/collector_attributes.hpp"
#include "data/builders/file.hpp"
#include "data/builders/ostrevane_event.hpp"
#include "port/ostrevane_randoms.hpp"
#include "text/control_characters.hpp"

namespace ostrevane::cli::collectors {

namespace {

const data::attributes::DataEventCollectorId& filesCollectorId() {
  // Built on the first call and then shared by reference, so the id is made once.
  static const data::attributes::DataEventCollectorId kId =
      data::attributes::DataEventCollectorId::factory().of("files");
  return kId;
}

// "[p1, p2]".
std::string patternList(const std::vector<std::string>& patterns) {
  // An empty list gives "[]", and one pattern stands without a comma.
  std::string text = "[";
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    if (i > 0) {
      text += ", ";
    }
    text += patterns[i];
  }
  return text + "]";
}

}  // namespace

void collectFileEvents(run::Infrastructure& infrastructure, const std::filesystem::path& root,
                       const std::vector<std::string>& include,
                       const std::vector<std::string>& exclude, const EventSink& sink) {
  // Loaded before anything else, so a broken table fails the collector before it logs.
  const core::MimeTypes& mimeTypes = core::MimeTypes::standardTypes();
  // Returning here draws no random id and reads no clock, and the sink is not called.
  if (include.empty()) {
    run::logVerbose(infrastructure, "Ignoring file event collection");
    return;
  }
  run::logVerbose(infrastructure, "Collecting file events with patterns " + patternList(include));
  io::Clock& clock = infrastructure.getClock();
  port::OstrevaneRandoms& randoms = infrastructure.getRandoms();
  // Read before the search, so the reported time includes it.
  const std::int64_t startedAt = clock.millis();
  const std::vector<std::filesystem::path> found = files::collectFiles(root, include, exclude);
  run::logVerbose(infrastructure,
                  "Found " + std::to_string(found.size()) + " files for collection");
  for (const std::filesystem::path& file : found) {
    // Ids are drawn in the order of the files, with one more for the closing event.
    const data::DataEventId id = port::random(data::DataEventId::factory(), randoms);
    const std::string name = file.filename().string();
    const std::string path = files::asLocalPathTo(file, root);
    const std::string contentType = mimeTypes.forFile(name);
    // The name and the path come from the workspace: a control character in them must not
    // reach the CI log.
    run::logVerbose(infrastructure, "Collecting file event " + id.toString() + ": " +
                                        text::escapeControlCharacters(name) + " as " + contentType +
                                        " from " + text::escapeControlCharacters(path));
    // The time of collection, not the file's own modification time.
    const std::int64_t timestamp = clock.millis();
    // The relative path goes in twice: as the file's path and as the source in the collector
    // attributes.
    sink(data::with(data::builders::File(id, timestamp, name, path, contentType,
                                         data::attributes::FileCategory::event),
                    data::attributes::CollectorAttributes(filesCollectorId(), path)));
  }
  // One reading serves as both the closing event's timestamp and its end time.
  const std::int64_t completedAt = clock.millis();
  run::logVerbose(infrastructure, "Finished collecting file events (took " +
                                      std::to_string(completedAt - startedAt) + "ms)");
  sink(data::builders::OstrevaneEvent(
      port::random(data::DataEventId::factory(), randoms), completedAt,
      data::attributes::OstrevaneEventCategory::collectFiles, startedAt, completedAt));
}

}  // namespace ostrevane::cli::collectors

#include "cli/commands/submit/submit_notes.hpp"

#include <filesystem>

#include "cli/files/file_discovery.hpp"
#include "cli/files/text_file.hpp"
#include "cli/options/options.hpp"
#include "cli/run/collection_context.hpp"
#include "data/builders/note.hpp"
#include "data/data_event_id.hpp"
#include "port/ostrevane_randoms.hpp"

namespace ostrevane::cli::commands::submit {

SubmitNotes::SubmitNotes()
    : OstrevaneCommand("notes"),
      m_include(*this, options::Options::notesIncludeOption()),
      m_exclude(*this, options::Options::excludeFilesOption()) {}

void SubmitNotes::run() {
  run::CollectionContext& context = run::collectionContextOf(*this);
  io::Clock& clock = context.getClock();
  port::OstrevaneRandoms& randoms = context.getRandoms();
  std::vector<data::DataEvent> notes;
  for (const std::filesystem::path& file :
       files::collectFiles("./", m_include.value(), m_exclude.value())) {
    std::string content = files::readTextFile(file);
    data::DataEventId id = port::random(data::DataEventId::factory(), randoms);
    const std::int64_t timestamp = clock.millis();
    notes.push_back(data::builders::Note(std::move(id), timestamp, "Note", std::move(content)));
  }
  // Added at once: a file that cannot be read ends the call without an upload anyway, and the
  // list is not copied once per file.
  context.addEvents(notes);
}

}  // namespace ostrevane::cli::commands::submit

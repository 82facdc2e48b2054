/*
 * Builds one note event from two required options and appends it to the CollectionContext shared
 * by the submit call.
 */
#include "cli/commands/submit/submit_note.hpp"

#include "cli/parser/option_builder.hpp"
#include "cli/run/collection_context.hpp"
#include "data/builders/note.hpp"
#include "data/data_event_id.hpp"
#include "port/ostrevane_randoms.hpp"

namespace ostrevane::cli::commands::submit {

SubmitNote::SubmitNote()
    : OstrevaneCommand("note"),
      m_content(*this, parser::textOption("--content").help("Content of the note").required()),
      m_title(*this, parser::textOption("--title").help("Title of the note").required()) {}

void SubmitNote::run() {
  run::CollectionContext& context = run::collectionContextOf(*this);
  data::DataEventId id = port::random(data::DataEventId::factory(), context.getRandoms());
  const std::int64_t timestamp = context.getClock().millis();
  // The builder takes the title before the content, the reverse of the order in which the options
  // are declared; both are strings.
  context.addEvents(
      {data::builders::Note(std::move(id), timestamp, m_title.value(), m_content.value())});
}

}  // namespace ostrevane::cli::commands::submit

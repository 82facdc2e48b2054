/*
 * Builds one file event from three required options and appends it to the shared
 * CollectionContext. The path travels as plain text, so a wrong one goes unnoticed until
 * Submit::runAfter uploads.
 */
#include "cli/commands/submit/submit_file.hpp"

#include "cli/parser/option_builder.hpp"
#include "cli/run/collection_context.hpp"
#include "data/builders/file.hpp"
#include "data/data_event_id.hpp"
#include "port/ostrevane_randoms.hpp"

namespace ostrevane::cli::commands::submit {

SubmitFile::SubmitFile()
    : OstrevaneCommand("file"),
      m_name(*this, parser::textOption("--name").help("Name of the file").required()),
      m_path(*this, parser::textOption("--path").help("Path to the file").required()),
      m_contentType(*this, parser::textOption("--content-type")
                               .help("Content type of the file collected")
                               .required()) {}

void SubmitFile::run() {
  run::CollectionContext& context = run::collectionContextOf(*this);
  data::DataEventId id = port::random(data::DataEventId::factory(), context.getRandoms());
  const std::int64_t timestamp = context.getClock().millis();
  // Name, path and content type are all strings: their order is all that tells them apart, and a
  // swap would compile. The category is fixed, with no option to change it.
  context.addEvents(
      {data::builders::File(std::move(id), timestamp, m_name.value(), m_path.value(),
                            m_contentType.value(), data::attributes::FileCategory::event)});
}

}  // namespace ostrevane::cli::commands::submit

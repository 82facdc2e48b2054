/*
 * Turns the options of one build-stage subcommand into a single event and appends it to the
 * CollectionContext that Submit::run put in place. The constructor declares the options, and run
 * reads their values, so nothing is sent from here.
 */
#include "cli/commands/submit/submit_build_stage.hpp"

#include "cli/options/enum_option.hpp"
#include "cli/parser/option_builder.hpp"
#include "cli/run/collection_context.hpp"
#include "data/builders/build_stage.hpp"
#include "data/data_event_id.hpp"
#include "port/ostrevane_randoms.hpp"

namespace ostrevane::cli::commands::submit {

using data::attributes::BuildStageCategory;

// A URL needs two conversions, from the argument's text to a Uri and back to text. The type has a
// default and so always yields a value, while URL, parent and message may reach the event absent.
SubmitBuildStage::SubmitBuildStage()
    : OstrevaneCommand("build-stage"),
      m_name(*this, parser::textOption("--name").help("Name of the build stage").required()),
      m_status(*this, options::enumOption<data::DataEventStatus>("--status")
                          .help("Status of build stage")
                          .required()),
      m_type(*this, options::enumOption<BuildStageCategory>("--type")
                        .help("Type of the build stage")
                        .defaultValue(BuildStageCategory::phase)),
      m_url(*this, parser::valueOption<port::Uri>(
                       "--url", [](const std::string& text) { return port::Uri::of(text); },
                       [](const port::Uri& uri) { return uri.toString(); })
                       .help("Source url for the build stage (e.g. GitHub workflow run)")
                       .optional()),
      m_parent(*this, parser::textOption("--parent").help("Parent build stage name").optional()),
      m_message(*this,
                parser::textOption("--message").help("Associated status message").optional()) {}

void SubmitBuildStage::run() {
  run::CollectionContext& context = run::collectionContextOf(*this);
  data::DataEventId id = port::random(data::DataEventId::factory(), context.getRandoms());
  // Three separate reads, so the order of these lines gives the order of the times: a clock that
  // moves forward may yield 1000, 1000 and 1001. The stage's length is then 1 ms, the gap between
  // the last two reads and not the time the reported work took.
  const std::int64_t timestamp = context.getClock().millis();
  const std::int64_t startedAt = context.getClock().millis();
  const std::int64_t completedAt = context.getClock().millis();
  // Parent and message have the same type, so swapping them would still compile.
  context.addEvents({data::builders::BuildStage(
      std::move(id), timestamp, m_status.value(), m_name.value(), m_type.value(), startedAt,
      completedAt, m_parent.value(), m_message.value(), m_url.value())});
}

}  // namespace ostrevane::cli::commands::submit

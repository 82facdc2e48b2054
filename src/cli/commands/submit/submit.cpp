/*
 * Frames one submit call around its subcommands. The run method replaces the call's context object
 * with a CollectionContext, the subcommands append their events to it, and runAfter hands what has
 * gathered to a single upload. That order is required, because the subcommands and runAfter fetch
 * the CollectionContext back from the call.
 */
#include "cli/commands/submit/submit.hpp"

#include <memory>

#include "cli/commands/submit/submit_build_stage.hpp"
#include "cli/commands/submit/submit_event.hpp"
#include "cli/commands/submit/submit_file.hpp"
#include "cli/commands/submit/submit_note.hpp"
#include "cli/commands/submit/submit_notes.hpp"
#include "cli/run/collection_context.hpp"
#include "cli/run/ostrevane_context.hpp"
#include "cli/run/print_info.hpp"
#include "cli/upload/upload_bundle.hpp"

namespace ostrevane::cli::commands::submit {

// Alert, link and metric are one template with different option sets, so they get their name and
// help here.
Submit::Submit() : OstrevaneCommand("submit"), m_identity(*this) {
  addSubcommand(std::make_unique<SubmitAlert>("alert", "Collects alert"));
  addSubcommand(std::make_unique<SubmitBuildStage>());
  addSubcommand(std::make_unique<SubmitFile>());
  addSubcommand(std::make_unique<SubmitLink>("link", "Collects link"));
  addSubcommand(std::make_unique<SubmitMetric>("metric", "Collects metric"));
  addSubcommand(std::make_unique<SubmitNote>());
  addSubcommand(std::make_unique<SubmitNotes>());
}

void Submit::run() {
  run::OstrevaneContext& context = run::ostrevaneContextOf(*this);
  run::printInfo(context);
  callContext().setObject(run::CollectionContext::from(context));
}

void Submit::runAfter() {
  run::CollectionContext& context = run::collectionContextOf(*this);
  // The identity options were settled again just before the after-hooks, against this context.
  const port::Submitter submitter = context.getEnvironmentContext().submitter();
  // Only a returned failure is dropped by the cast; an exception from the upload would still leave
  // this method.
  static_cast<void>(upload::uploadBundle(context, {*context.events(), m_identity.build(),
                                                   m_identity.sha(), m_identity.ref(), submitter}));
}

}  // namespace ostrevane::cli::commands::submit

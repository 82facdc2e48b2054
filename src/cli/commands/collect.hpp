#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/collectors/event_sink.hpp"
#include "cli/collectors/tests/test_result_parser.hpp"
#include "cli/commands/ostrevane_command.hpp"
#include "cli/config/ostrevane_config.hpp"
#include "cli/env/collection_type.hpp"
#include "cli/options/identity_options.hpp"
#include "cli/parser/option.hpp"
#include "cli/run/ostrevane_context.hpp"
#include "data/data_event.hpp"
#include "port/module_id.hpp"

namespace ostrevane::cli::commands {

using collectors::EventSink;

// Whether the kinds of --enabled admit `kind`: never when they hold `none` (whatever else they
// hold), always when they hold `all`, otherwise when they list `kind`.
bool enabled(const std::vector<env::CollectionType>& kinds, env::CollectionType kind);

// What a file-driven collector runs with.
struct CollectorInputs {
  run::OstrevaneContext& context;
  const config::CollectorConfig& collect;  // the configuration's "collect" section
  const std::filesystem::path& root;
  const std::filesystem::path& attachmentsDir;
  const EventSink& sink;
  // The same sink, for a collector that streams a report and may have to take it back.
  collectors::ReportEventSink& reports;
};

// One file-driven collector of `collect`. It runs when --enabled admits `kind` and
// `configured` finds its section in the configuration with `enabled` true; it then finds its
// files under `root`, hands every event to the sink and ends with one timing event.
struct Collector {
  env::CollectionType kind;
  std::function<bool(const config::CollectorConfig&)> configured;
  std::function<void(const CollectorInputs&)> collect;
};

// The entry of a test-report collector: collectAndParseTestResults with `parser` over the
// configuration's `section` (junit or dart), when that section is present and enabled.
Collector testReportCollector(
    env::CollectionType kind,
    std::optional<config::TestResultCollectorConfig> config::CollectorConfig::*section,
    const collectors::TestResultParser& parser);

// The entries of the event-file collector (section events) and the plain-file collector
// (section files, when present); both enabled by their section's `enabled`.
Collector eventFilesCollector();
Collector plainFilesCollector();

// The file-driven collectors in the order they run: JUnit reports, Dart reports, event files,
// plain files. A collector joins by one entry in collect.cpp.
const std::vector<Collector>& collectors();

// Runs the collectors of `collectorList` that are admitted, in order, then appends the
// environment context's own events when --enabled admits their kind; all events in that order.
// A collector's error propagates (the later ones do not run).
std::vector<data::DataEvent> collectAllEvents(
    run::OstrevaneContext& context, const std::vector<env::CollectionType>& enabledKinds,
    const std::filesystem::path& root, const std::filesystem::path& attachmentsDir,
    const std::vector<Collector>& collectorList = collectors());

// The same, handing the events to `sink` as they are made (committed after each one, or after
// each report for a test-report collector).
void collectAllEvents(run::OstrevaneContext& context,
                      const std::vector<env::CollectionType>& enabledKinds,
                      const std::filesystem::path& root,
                      const std::filesystem::path& attachmentsDir,
                      collectors::ReportEventSink& sink,
                      const std::vector<Collector>& collectorList = collectors());

// The event tied to the module and the CI job `job` as relateToModuleAndJob ties it.
data::DataEvent relateToModuleAndJob(const data::DataEvent& event, const port::ModuleId& module,
                                     const std::optional<std::string>& job);

// The events with every one that is not a build stage tied to the module and the CI job: its
// "event.relatedTo" becomes module, job name and its own earlier value, those that are present,
// joined by ": ". `jobName` is asked at most once, and only when some event is rewritten.
std::vector<data::DataEvent> relateToModuleAndJob(
    const std::vector<data::DataEvent>& events, const port::ModuleId& module,
    const std::function<std::optional<std::string>()>& jobName);

// `collect`: runs the admitted collectors over the working directory, adds the environment
// context's own events, ties the events to the module and job and uploads them in one bundle.
// The upload's result is not looked at: a failed upload leaves the exit status alone.
class Collect final : public OstrevaneCommand {
 public:
  Collect();
  std::string help() const override {
    return "Collects all events (e.g. test results, build tool events)";
  }
  void run() override;

 private:
  parser::Option<std::vector<env::CollectionType>> m_enabled;
  options::IdentityOptions m_identity;
};

}  // namespace ostrevane::cli::commands

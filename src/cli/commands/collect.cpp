#include "cli/commands/collect.hpp"

#include <algorithm>

#include "cli/collectors/files/files_events_collector.hpp"
#include "cli/collectors/ostrevane/ostrevane_collector.hpp"
#include "cli/collectors/tests/dart/dart_test_result_parser.hpp"
#include "cli/collectors/tests/junit/junit_test_result_parser.hpp"
#include "cli/collectors/tests/test_result_collector.hpp"
#include "cli/options/options.hpp"
#include "cli/run/print_info.hpp"
#include "cli/upload/upload_bundle.hpp"
#include "data/attributes/data_event_attribute_keys.hpp"

namespace ostrevane::cli::commands {

namespace {

bool contains(const std::vector<env::CollectionType>& kinds, env::CollectionType kind) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

}  // namespace

bool enabled(const std::vector<env::CollectionType>& kinds, env::CollectionType kind) {
  if (contains(kinds, env::CollectionType::none)) {
    return false;
  }
  return contains(kinds, env::CollectionType::all) || contains(kinds, kind);
}

Collector testReportCollector(
    env::CollectionType kind,
    std::optional<config::TestResultCollectorConfig> config::CollectorConfig::*section,
    const collectors::TestResultParser& parser) {
  return {kind,
          [section](const config::CollectorConfig& collect) {
            return (collect.*section).has_value() && (collect.*section)->enabled;
          },
          [section, &parser](const CollectorInputs& in) {
            const config::TestResultCollectorConfig& config = *(in.collect.*section);
            collectors::collectAndParseTestResults(
                in.context.getClock(), in.context.getRandoms(), in.root, in.attachmentsDir,
                config.include, config.exclude, parser, in.sink, in.context.getTerminal());
          }};
}

Collector eventFilesCollector() {
  return {env::CollectionType::events,
          [](const config::CollectorConfig& collect) { return collect.events.enabled; },
          [](const CollectorInputs& in) {
            collectors::collectAndParseOstrevaneEvents(
                in.context.getClock(), in.context.getRandoms(), in.root, in.collect.events.include,
                in.collect.events.exclude, in.sink);
          }};
}

Collector plainFilesCollector() {
  return {env::CollectionType::files,
          [](const config::CollectorConfig& collect) {
            return collect.files.has_value() && collect.files->enabled;
          },
          [](const CollectorInputs& in) {
            collectors::collectFileEvents(in.context, in.root, in.collect.files->include,
                                          in.collect.files->exclude, in.sink);
          }};
}

const std::vector<Collector>& collectors() {
  // The file-driven collectors, in the order they run; a collector joins with one entry here.
  static const std::vector<Collector> kCollectors = {
      testReportCollector(env::CollectionType::junit, &config::CollectorConfig::junit,
                          collectors::junit::junitTestResultParser()),
      testReportCollector(env::CollectionType::dart, &config::CollectorConfig::dart,
                          collectors::dart::DartTestResultParser::instance()),
      eventFilesCollector(),
      plainFilesCollector(),
  };
  return kCollectors;
}

std::vector<data::DataEvent> collectAllEvents(run::OstrevaneContext& context,
                                              const std::vector<env::CollectionType>& enabledKinds,
                                              const std::filesystem::path& root,
                                              const std::filesystem::path& attachmentsDir,
                                              const std::vector<Collector>& collectorList) {
  const config::CollectorConfig& collect = context.getConfig().collect;
  std::vector<data::DataEvent> events;
  const EventSink sink = [&events](const data::DataEvent& event) { events.push_back(event); };
  for (const Collector& collector : collectorList) {
    if (enabled(enabledKinds, collector.kind) && collector.configured(collect)) {
      collector.collect(CollectorInputs{context, collect, root, attachmentsDir, sink});
    }
  }
  env::EnvironmentContext& environment = context.getEnvironmentContext();
  if (enabled(enabledKinds, environment.collectionType())) {
    for (data::DataEvent& event : environment.events()) {
      events.push_back(std::move(event));
    }
  }
  return events;
}

std::vector<data::DataEvent> relateToModuleAndJob(
    const std::vector<data::DataEvent>& events, const port::ModuleId& module,
    const std::function<std::optional<std::string>()>& jobName) {
  using Keys = data::attributes::DataEventAttributeKeys;
  std::optional<std::optional<std::string>> job;
  std::vector<data::DataEvent> related;
  related.reserve(events.size());
  for (const data::DataEvent& event : events) {
    if (event.type() == data::DataEventType::buildStage()) {
      related.push_back(event);
      continue;
    }
    if (!job) {
      job = jobName();
    }
    // An empty part still counts: "web: unit-tests: " for an empty earlier value.
    std::string text = module.value();
    if (*job) {
      text += ": " + **job;
    }
    if (std::optional<std::string> own = data::attribute(event, Keys::RELATED_TO)) {
      text += ": " + *own;
    }
    related.push_back(data::with(event, Keys::RELATED_TO.of(text)));
  }
  return related;
}

Collect::Collect()
    : OstrevaneCommand("collect"),
      m_enabled(*this, options::Options::collectionTypes()),
      m_identity(*this) {}

void Collect::run() {
  run::OstrevaneContext& context = run::ostrevaneContextOf(*this);
  run::printInfo(context);
  // The working directory as "./": the collectors record what they find relative to it.
  const std::vector<data::DataEvent> collected =
      collectAllEvents(context, m_enabled.value(), "./", context.getAttachmentsDir());
  const std::vector<data::DataEvent> related =
      relateToModuleAndJob(collected, m_identity.module(),
                           [&context] { return context.getEnvironmentContext().jobName(); });
  // Asked only now, after every collector has run.
  const port::Submitter submitter = context.getEnvironmentContext().submitter();
  // The reply is not looked at: a failed upload leaves the exit status alone.
  static_cast<void>(upload::uploadBundle(
      context, {related, m_identity.build(), m_identity.sha(), m_identity.ref(), submitter}));
}

}  // namespace ostrevane::cli::commands

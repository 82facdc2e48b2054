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
                config.include, config.exclude, parser, in.reports, in.context.getTerminal());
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

namespace {

// Keeps every event it is given; a rollback drops those since the last commit.
class VectorReportSink final : public collectors::ReportEventSink {
 public:
  void accept(const data::DataEvent& event) override { events.push_back(event); }
  void commit() override { m_committed = events.size(); }
  void rollback() override {
    events.erase(events.begin() + static_cast<std::ptrdiff_t>(m_committed), events.end());
  }
  std::vector<data::DataEvent> events;

 private:
  std::size_t m_committed = 0;
};

// Appends to the upload's spool.
class SpoolReportSink final : public collectors::ReportEventSink {
 public:
  explicit SpoolReportSink(upload::EventSpool& spool) : m_spool(&spool), m_mark(spool.mark()) {}
  void accept(const data::DataEvent& event) override { m_spool->append(event); }
  void accept(data::DataEvent&& event) override { m_spool->append(std::move(event)); }
  void commit() override { m_mark = m_spool->mark(); }
  void rollback() override { m_spool->rewind(m_mark); }

 private:
  upload::EventSpool* m_spool;
  upload::EventSpool::Mark m_mark;
};

}  // namespace

void collectAllEvents(run::OstrevaneContext& context,
                      const std::vector<env::CollectionType>& enabledKinds,
                      const std::filesystem::path& root,
                      const std::filesystem::path& attachmentsDir,
                      collectors::ReportEventSink& sink,
                      const std::vector<Collector>& collectorList) {
  const config::CollectorConfig& collect = context.getConfig().collect;
  const EventSink plain = [&sink](const data::DataEvent& event) {
    sink.accept(event);
    sink.commit();
  };
  for (const Collector& collector : collectorList) {
    if (enabled(enabledKinds, collector.kind) && collector.configured(collect)) {
      collector.collect(CollectorInputs{context, collect, root, attachmentsDir, plain, sink});
    }
  }
  env::EnvironmentContext& environment = context.getEnvironmentContext();
  if (enabled(enabledKinds, environment.collectionType())) {
    for (data::DataEvent& event : environment.events()) {
      sink.accept(event);
    }
    sink.commit();
  }
}

std::vector<data::DataEvent> collectAllEvents(run::OstrevaneContext& context,
                                              const std::vector<env::CollectionType>& enabledKinds,
                                              const std::filesystem::path& root,
                                              const std::filesystem::path& attachmentsDir,
                                              const std::vector<Collector>& collectorList) {
  VectorReportSink sink;
  collectAllEvents(context, enabledKinds, root, attachmentsDir, sink, collectorList);
  return std::move(sink.events);
}

data::DataEvent relateToModuleAndJob(const data::DataEvent& event, const port::ModuleId& module,
                                     const std::optional<std::string>& job) {
  using Keys = data::attributes::DataEventAttributeKeys;
  if (event.type() == data::DataEventType::buildStage()) {
    return event;
  }
  // An empty part still counts: "web: unit-tests: " for an empty earlier value.
  std::string text = module.value();
  if (job) {
    text += ": " + *job;
  }
  if (std::optional<std::string> own = data::attribute(event, Keys::RELATED_TO)) {
    text += ": " + *own;
  }
  return data::with(event, Keys::RELATED_TO.of(text));
}

std::vector<data::DataEvent> relateToModuleAndJob(
    const std::vector<data::DataEvent>& events, const port::ModuleId& module,
    const std::function<std::optional<std::string>()>& jobName) {
  std::optional<std::optional<std::string>> job;
  std::vector<data::DataEvent> related;
  related.reserve(events.size());
  for (const data::DataEvent& event : events) {
    if (event.type() != data::DataEventType::buildStage() && !job) {
      job = jobName();
    }
    related.push_back(relateToModuleAndJob(event, module, job ? *job : std::nullopt));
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
  const port::ModuleId& module = m_identity.module();
  env::EnvironmentContext& environment = context.getEnvironmentContext();
  // The events wait on disk, not in memory: a large build has hundreds of thousands. The job
  // name and the default attributes are what the environment says, and it says the same
  // whenever it is asked; when both can be had now, each event's line is made while the
  // collectors run. A job name that cannot be had now is asked for again below, at its own
  // time, and fails there as it would have.
  std::optional<upload::EventSpool::Preparation> preparation;
  try {
    std::optional<std::string> early = environment.jobName();
    preparation =
        upload::EventSpool::Preparation{[module, early](data::DataEvent&& event) {
                                          return relateToModuleAndJob(event, module, early);
                                        },
                                        environment.attributes(), context.getVerbose()};
  } catch (const std::exception&) {
    preparation.reset();
  }
  upload::EventSpool spool(upload::UploadDirectories::ofProcess().temporaryDirectory,
                           std::move(preparation));
  SpoolReportSink sink(spool);
  // The working directory as "./": the collectors record what they find relative to it.
  collectAllEvents(context, m_enabled.value(), "./", context.getAttachmentsDir(), sink);
  // Asked once, after every collector has run, and only when some event is rewritten.
  std::optional<std::string> job;
  if (spool.hasNonBuildStage()) {
    job = environment.jobName();
  }
  // Asked only now, after every collector has run.
  const port::Submitter submitter = environment.submitter();
  upload::UploadRequest request{
      {}, m_identity.build(), m_identity.sha(), m_identity.ref(), submitter};
  request.spool = &spool;
  request.rewrite = [&module, &job](data::DataEvent&& event) {
    return relateToModuleAndJob(event, module, job);
  };
  // The reply is not looked at: a failed upload leaves the exit status alone.
  static_cast<void>(upload::uploadBundle(context, request));
}

}  // namespace ostrevane::cli::commands

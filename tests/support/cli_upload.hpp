#pragma once

// What the tests of the bundle assembly and the upload share: a run context whose
// environment context's attributes the test chooses, and a reader of a written bundle.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "adapter/production_randoms.hpp"
#include "cli/config/ostrevane_config.hpp"
#include "cli/env/environment_context.hpp"
#include "cli/run/infrastructure.hpp"
#include "data/bundle/bundle_metadata.hpp"
#include "data/bundle/zip_inspection.hpp"
#include "data/data_event.hpp"
#include "support/run_context_builder.hpp"
#include "util/json_codec.hpp"

namespace ostrevane::cli::testing {

// An environment context that gives the attributes a test sets and nothing else.
class FixedAttributesContext final : public env::EnvironmentContext {
 public:
  explicit FixedAttributesContext(data::AttributeMap attributes)
      : m_attributes(std::move(attributes)) {}

  data::AttributeMap attributes() override { return m_attributes; }
  std::optional<port::BuildId> buildId() override { return std::nullopt; }
  env::CollectionType collectionType() override { return env::CollectionType::none; }
  std::string describe() override { return "Test"; }
  std::vector<data::DataEvent> events() override { return {}; }
  std::optional<data::attributes::GitAttributes> gitAttributes() override { return std::nullopt; }
  std::optional<std::string> jobName() override { return std::nullopt; }
  bool matchesEnvironment() override { return true; }
  std::optional<port::ModuleId> moduleId() override { return std::nullopt; }
  std::optional<port::OrgId> orgId() override { return std::nullopt; }
  std::optional<port::ProjectId> projectId() override { return std::nullopt; }
  std::optional<port::CommitRef> ref() override { return std::nullopt; }
  std::optional<port::CommitSHA> sha() override { return std::nullopt; }
  std::optional<data::attributes::SourceAttributes> sourceAttributes() override {
    return std::nullopt;
  }
  port::Submitter submitter() override {
    return port::Submitter::of(port::SubmitterType::user, "tester");
  }

 private:
  data::AttributeMap m_attributes;
};

// A run context over a FixedAttributesContext, a fixed clock and the production random source.
class TestInfrastructure final : public run::Infrastructure {
 public:
  TestInfrastructure(std::filesystem::path attachmentsDir, data::AttributeMap attributes,
                     bool verbose)
      : m_attachmentsDir(std::move(attachmentsDir)),
        m_context(std::move(attributes)),
        m_verbose(verbose) {}

  env::EnvironmentContext& getEnvironmentContext() override { return m_context; }
  const std::filesystem::path& getAttachmentsDir() const override { return m_attachmentsDir; }
  io::Clock& getClock() override { return clock; }
  const config::OstrevaneConfig& getConfig() const override { return m_config; }
  port::OstrevaneRandoms& getRandoms() override { return m_randoms; }
  io::Terminal& getTerminal() override { return m_terminal; }
  bool getVerbose() const override { return m_verbose; }
  const env::Environment& getEnvironment() const override { return m_env; }

  FixedClock clock;
  std::ostringstream out;
  std::ostringstream err;

 private:
  std::filesystem::path m_attachmentsDir;
  FixedAttributesContext m_context;
  bool m_verbose;
  config::OstrevaneConfig m_config{};
  adapter::ProductionRandoms m_randoms;
  env::Environment m_env;
  io::Terminal m_terminal{out, err};
};

// A bundle archive as read back with libzip.
struct ReadBundle {
  std::vector<ostrevane::testing::ArchiveEntry> entries;
  std::optional<data::BundleMetadata> metadata;
  std::string eventsText;  // the events member's bytes
  std::vector<data::DataEvent> events;

  // The content of the member of `location`, or nullptr.
  const std::string* member(const data::BundleLocation& location) const {
    for (const auto& entry : entries) {
      if (entry.name == location.toString()) {
        return &entry.content;
      }
    }
    return nullptr;
  }
};

// Reads the archive: ".meta" must be the first member; the events member is split at CR LF,
// which must end every line.
inline ReadBundle readBundle(const std::filesystem::path& archive) {
  ReadBundle bundle;
  bundle.entries = ostrevane::testing::readArchive(archive);
  if (bundle.entries.empty() || bundle.entries.front().name != ".meta") {
    ADD_FAILURE() << "the first member of " << archive << " is not .meta";
    return bundle;
  }
  bundle.metadata = util::CoreJson.asA<data::BundleMetadata>(bundle.entries.front().content);
  const std::string* events = bundle.member(bundle.metadata->events);
  if (events == nullptr) {
    ADD_FAILURE() << "no events member in " << archive;
    return bundle;
  }
  bundle.eventsText = *events;
  std::string_view rest = bundle.eventsText;
  while (!rest.empty()) {
    const std::size_t end = rest.find("\r\n");
    if (end == std::string_view::npos) {
      ADD_FAILURE() << "an events line without CR LF: " << rest;
      break;
    }
    const std::string_view line = rest.substr(0, end);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string_view::npos) << line;
    bundle.events.push_back(util::CoreJson.asA<data::DataEvent>(line));
    rest.remove_prefix(end + 2);
  }
  return bundle;
}

// The names of the entries directly in `directory`, sorted.
inline std::vector<std::string> entriesOf(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The lines of a terminal's output, without their line ends.
inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

}  // namespace ostrevane::cli::testing

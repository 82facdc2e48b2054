#pragma once

#include "cli/env/environment_context.hpp"

namespace ostrevane::cli::env {

inline constexpr const char* kNoCliContextMessage = "Could not detect CLI context";

// The form for a run outside any recognised CI system: no identity defaults, no events,
// source type "CLI", and no submitter.
class NoOpEnvironmentContext final : public EnvironmentContext {
 public:
  std::optional<port::BuildId> buildId() override { return std::nullopt; }
  CollectionType collectionType() override { return CollectionType::none; }
  std::string describe() override { return "No API"; }
  std::vector<data::DataEvent> events() override { return {}; }
  std::optional<data::attributes::GitAttributes> gitAttributes() override { return std::nullopt; }
  std::optional<std::string> jobName() override { return std::nullopt; }
  bool matchesEnvironment() override { return true; }
  std::optional<port::ModuleId> moduleId() override { return std::nullopt; }
  std::optional<port::OrgId> orgId() override { return std::nullopt; }
  std::optional<port::ProjectId> projectId() override { return std::nullopt; }
  std::optional<port::CommitRef> ref() override { return std::nullopt; }
  std::optional<port::CommitSHA> sha() override { return std::nullopt; }
  std::optional<data::attributes::SourceAttributes> sourceAttributes() override;
  // Throws std::runtime_error "Could not detect CLI context".
  port::Submitter submitter() override;
};

}  // namespace ostrevane::cli::env

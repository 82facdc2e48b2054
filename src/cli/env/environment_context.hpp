#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/env/collection_type.hpp"
#include "data/attributes/attribute_map.hpp"
#include "data/attributes/git_attributes.hpp"
#include "data/attributes/source_attributes.hpp"
#include "data/data_event.hpp"
#include "port/build_id.hpp"
#include "port/commit_ref.hpp"
#include "port/commit_sha.hpp"
#include "port/module_id.hpp"
#include "port/org_id.hpp"
#include "port/project_id.hpp"
#include "port/submitter.hpp"

namespace ostrevane::cli::env {

// What the program knows of the CI run it executes in. A run chooses one form for its whole
// length (environmentContextFor). The CI forms read every fact on every call; a form may
// cache (the GitHub token form does), so the operations are not const.
class EnvironmentContext {
 public:
  virtual ~EnvironmentContext() = default;

  // The attribute groups added to every uploaded event: the git group's entries, then the
  // source group's, absent groups left out (a later group wins a shared key).
  virtual data::AttributeMap attributes();

  virtual std::optional<port::BuildId> buildId() = 0;
  // The kind of the context's own events.
  virtual CollectionType collectionType() = 0;
  // One-line name of the CI system for the banner.
  virtual std::string describe() = 0;
  // The context's own events.
  virtual std::vector<data::DataEvent> events() = 0;
  // Never fails: absent when the variables it needs are missing or malformed.
  virtual std::optional<data::attributes::GitAttributes> gitAttributes() = 0;
  // Display name of the current CI job.
  virtual std::optional<std::string> jobName() = 0;
  // Whether the environment shows this CI system.
  virtual bool matchesEnvironment() = 0;
  virtual std::optional<port::ModuleId> moduleId() = 0;
  virtual std::optional<port::OrgId> orgId() = 0;
  virtual std::optional<port::ProjectId> projectId() = 0;
  virtual std::optional<port::CommitRef> ref() = 0;
  virtual std::optional<port::CommitSHA> sha() = 0;
  // Never fails: absent when the variables it needs are missing or malformed.
  virtual std::optional<data::attributes::SourceAttributes> sourceAttributes() = 0;
  // Who submits the upload; fails where it cannot be determined.
  virtual port::Submitter submitter() = 0;

  // The form whose identity operations and submitter serve a command that must run whatever
  // a CI service answers (`trace`): this form itself by default. A form that reads the identity
  // from a service reads it here, within a short bound; when that fails, it says so in one line
  // on standard error and answers with the form that reads the environment alone.
  virtual EnvironmentContext& tolerantIdentity() { return *this; }

 protected:
  EnvironmentContext() = default;
  EnvironmentContext(const EnvironmentContext&) = default;
  EnvironmentContext& operator=(const EnvironmentContext&) = default;
};

}  // namespace ostrevane::cli::env

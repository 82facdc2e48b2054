#pragma once

#include <optional>

#include "cli/options/options.hpp"
#include "cli/parser/command.hpp"
#include "cli/parser/option.hpp"
#include "core/build_descriptor.hpp"
#include "port/build_id.hpp"
#include "port/commit_ref.hpp"
#include "port/commit_sha.hpp"
#include "port/module_id.hpp"
#include "port/org_id.hpp"
#include "port/project_id.hpp"

namespace ostrevane::cli::options {

// The options that say what an upload belongs to: --org, --project, --module, --build, --sha
// and --ref, defaulted from the run context. A member of a command adds them to it, in that
// order, at the member's place among the command's options.
class IdentityOptions {
 public:
  // `source` says which form of the environment context gives the defaults.
  explicit IdentityOptions(parser::Command& command,
                           IdentitySource source = IdentitySource::context);

  // Valid once the command's options are settled.
  core::BuildDescriptor build() const;
  const port::ModuleId& module() const { return m_module.value(); }
  const std::optional<port::CommitSHA>& sha() const { return m_sha.value(); }
  const std::optional<port::CommitRef>& ref() const { return m_ref.value(); }

 private:
  parser::Option<port::OrgId> m_org;
  parser::Option<port::ProjectId> m_project;
  parser::Option<port::ModuleId> m_module;
  parser::Option<port::BuildId> m_build;
  parser::Option<std::optional<port::CommitSHA>> m_sha;
  parser::Option<std::optional<port::CommitRef>> m_ref;
};

}  // namespace ostrevane::cli::options

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/config/ostrevane_config.hpp"
#include "cli/env/collection_type.hpp"
#include "cli/parser/option_builder.hpp"
#include "cli/run/infrastructure.hpp"
#include "port/build_id.hpp"
#include "port/commit_ref.hpp"
#include "port/commit_sha.hpp"
#include "port/module_id.hpp"
#include "port/org_id.hpp"
#include "port/project_id.hpp"
#include "port/submitter.hpp"

namespace ostrevane::cli::options {

// The run context in the call's context object. Throws std::logic_error when there is none
// (a command that needs it ran before the root command stored it).
run::Infrastructure& infrastructureOf(parser::CallContext& call);

// When not given: `compute(run context)`; a missing-option usage error when it gives nothing.
template <class T>
parser::OptionDefinition<T> requiredMaybeDefaultedBy(
    parser::OptionBuilder<T> option,
    std::function<std::optional<T>(run::Infrastructure&)> compute) {
  return std::move(option).requiredDefaultedBy(
      [compute = std::move(compute)](parser::CallContext& call) {
        return compute(infrastructureOf(call));
      });
}

// When not given: `compute(environment context)`, absent included.
template <class T>
parser::OptionDefinition<std::optional<T>> optionalMaybeDefaultedBy(
    parser::OptionBuilder<T> option,
    std::function<std::optional<T>(env::EnvironmentContext&)> compute) {
  return std::move(option).optionalDefaultedBy(
      [compute = std::move(compute)](parser::CallContext& call) {
        auto holder = call.objectAs<run::WithEnvironmentContext>();
        if (!holder) {
          throw std::logic_error("no run context to take a default from");
        }
        return compute(holder->getEnvironmentContext());
      });
}

// An option of a value type: each given value goes through the type's `of`, whose failure
// message becomes the invalid-value usage error. Placeholder "value".
template <class V>
parser::OptionBuilder<V> valueTypeOption(std::string name, std::string help) {
  return parser::valueOption<V>(
             std::move(name), [](const std::string& text) { return V::of(text); },
             [](const V& value) { return value.toString(); })
      .help(std::move(help));
}

// Which form of the environment context gives the identity defaults and the submitter.
enum class IdentitySource {
  // The context itself: a CI service that cannot be read ends the call.
  context,
  // The context's tolerantIdentity(), for a command that must run whatever a CI service
  // answers (`trace`).
  tolerant,
};

// `context`, or its tolerant form.
env::EnvironmentContext& identityContext(env::EnvironmentContext& context, IdentitySource source);

// The options that several commands share, and the operations behind their defaults.
struct Options {
  // --org, --project, --module, --build: required, defaulted from the run context.
  static parser::OptionDefinition<port::OrgId> organisation(
      IdentitySource source = IdentitySource::context);
  static parser::OptionDefinition<port::ProjectId> project(
      IdentitySource source = IdentitySource::context);
  static parser::OptionDefinition<port::ModuleId> module(
      IdentitySource source = IdentitySource::context);
  static parser::OptionDefinition<port::BuildId> build(
      IdentitySource source = IdentitySource::context);
  // --sha, --ref: optional, defaulted from the environment context.
  static parser::OptionDefinition<std::optional<port::CommitSHA>> sha(
      IdentitySource source = IdentitySource::context);
  static parser::OptionDefinition<std::optional<port::CommitRef>> ref(
      IdentitySource source = IdentitySource::context);
  // --enabled: one or more collection kinds, matched ignoring case; default [all].
  static parser::OptionDefinition<std::vector<env::CollectionType>> collectionTypes();
  // --include of `submit notes`: one or more patterns; default ["**/*.md"].
  static parser::OptionDefinition<std::vector<std::string>> notesIncludeOption();
  // --exclude: zero or more patterns; default none.
  static parser::OptionDefinition<std::vector<std::string>> excludeFilesOption();
  // --config of the root command: every occurrence loads its file; the last one counts.
  // Not given, the configuration is loaded without a path when the root is settled.
  static parser::OptionDefinition<std::shared_ptr<const config::OstrevaneConfig>> config();

  // The configuration's moduleId template when it evaluates to non-blank text (through
  // ModuleId::moduleIdFrom), else the environment context's module. Template errors
  // propagate.
  static std::optional<port::ModuleId> moduleId(run::Infrastructure& infrastructure,
                                                IdentitySource source = IdentitySource::context);
  // The same with the buildId template (through BuildId::of) and the context's build.
  static std::optional<port::BuildId> buildId(run::Infrastructure& infrastructure,
                                              IdentitySource source = IdentitySource::context);
  // The environment context's submitter; its failures pass through.
  static port::Submitter submitter(run::Infrastructure& infrastructure,
                                   IdentitySource source = IdentitySource::context);
};

}  // namespace ostrevane::cli::options

#include "cli/options/options.hpp"

#include <stdexcept>

#include "cli/templates/eval.hpp"
#include "port/identity_limits.hpp"
#include "text/whitespace.hpp"

namespace ostrevane::cli::options {

run::Infrastructure& infrastructureOf(parser::CallContext& call) {
  auto infrastructure = call.objectAs<run::Infrastructure>();
  if (!infrastructure) {
    throw std::logic_error("no run context to take a default from");
  }
  return *infrastructure;
}

env::EnvironmentContext& identityContext(env::EnvironmentContext& context, IdentitySource source) {
  return source == IdentitySource::tolerant ? context.tolerantIdentity() : context;
}

parser::OptionDefinition<port::OrgId> Options::organisation(IdentitySource source) {
  return requiredMaybeDefaultedBy<port::OrgId>(
      valueTypeOption<port::OrgId>("--org", "Organisation identifier"),
      [source](run::Infrastructure& infrastructure) {
        return identityContext(infrastructure.getEnvironmentContext(), source).orgId();
      });
}

parser::OptionDefinition<port::ProjectId> Options::project(IdentitySource source) {
  return requiredMaybeDefaultedBy<port::ProjectId>(
      valueTypeOption<port::ProjectId>("--project", "Project identifier"),
      [source](run::Infrastructure& infrastructure) {
        return identityContext(infrastructure.getEnvironmentContext(), source).projectId();
      });
}

parser::OptionDefinition<port::ModuleId> Options::module(IdentitySource source) {
  return requiredMaybeDefaultedBy<port::ModuleId>(
      valueTypeOption<port::ModuleId>("--module", "Module identifier"),
      [source](run::Infrastructure& infrastructure) { return moduleId(infrastructure, source); });
}

parser::OptionDefinition<port::BuildId> Options::build(IdentitySource source) {
  return requiredMaybeDefaultedBy<port::BuildId>(
      valueTypeOption<port::BuildId>("--build", "Build identifier"),
      [source](run::Infrastructure& infrastructure) { return buildId(infrastructure, source); });
}

parser::OptionDefinition<std::optional<port::CommitSHA>> Options::sha(IdentitySource source) {
  // The help text is used as the service's documentation has it (no closing parenthesis).
  return optionalMaybeDefaultedBy<port::CommitSHA>(
      valueTypeOption<port::CommitSHA>(
          "--sha",
          "Commit SHA associated with the upload (e.g: 0123456789abcdef0123456789abcdef01234567"),
      [source](env::EnvironmentContext& context) {
        return identityContext(context, source).sha();
      });
}

parser::OptionDefinition<std::optional<port::CommitRef>> Options::ref(IdentitySource source) {
  return optionalMaybeDefaultedBy<port::CommitRef>(
      valueTypeOption<port::CommitRef>(
          "--ref", "Commit Ref associated with the upload (e.g:refs/heads/main)"),
      [source](env::EnvironmentContext& context) {
        return identityContext(context, source).ref();
      });
}

parser::OptionDefinition<std::vector<env::CollectionType>> Options::collectionTypes() {
  std::vector<std::pair<std::string, env::CollectionType>> choices;
  for (env::CollectionType type : env::kCollectionTypes) {
    choices.emplace_back(std::string(env::name(type)), type);
  }
  // The last argument, true, makes the names match whatever their case. In values, 1 is the least
  // number of values and the list is the default.
  return parser::choiceOption<env::CollectionType>(
             "--enabled", std::move(choices),
             [](const env::CollectionType& type) { return std::string(env::name(type)); }, true)
      .help("Specifies a list of enabled collection types")
      .values(1, {env::CollectionType::all});
}

parser::OptionDefinition<std::vector<std::string>> Options::notesIncludeOption() {
  return parser::textOption("--include")
      .help("Glob patterns for notes to include (e.g: **/*.md)")
      .values(1, {"**/*.md"});
}

parser::OptionDefinition<std::vector<std::string>> Options::excludeFilesOption() {
  // With a minimum of 0, the option may be given without a pattern, where --include asks for at
  // least one.
  return parser::textOption("--exclude")
      .help("Glob patterns of files or directories to exclude (e.g: /node_modules)")
      .values(0, {});
}

// Wraps the definition's own settle function in one that remembers its result per call. The inner
// function does the loading and reports problems; the wrapper decides whether it runs at all.
parser::OptionDefinition<std::shared_ptr<const config::OstrevaneConfig>> Options::config() {
  using Config = std::shared_ptr<const config::OstrevaneConfig>;
  parser::OptionDefinition<Config> definition =
      parser::valueOption<Config>(
          "--config",
          [](const std::string& path) {
            return std::make_shared<const config::OstrevaneConfig>(
                config::OstrevaneConfig::loadOstrevaneConfig(path));
          },
          [](const Config& value) { return value->describe(); })
          .help("Path to ostrevane CLI config")
          .requiredDefaultedBy([](parser::CallContext&) {
            // Not a usage error when this fails: the error ends the run as it is.
            return std::optional<Config>(std::make_shared<const config::OstrevaneConfig>(
                config::OstrevaneConfig::loadOstrevaneConfig(std::nullopt)));
          });
  // The files are read once per call: settling again before the after-hooks keeps what was
  // read before the first command ran (a second read of a pipe such as /dev/stdin would
  // find it empty and fail the finished run).
  auto key = std::make_shared<const char>('\0');
  // The old settle is moved into the lambda before the new one is assigned, so the call inside
  // reaches the original and not the wrapper itself.
  definition.settle = [settle = std::move(definition.settle), key](
                          const std::vector<const parser::Occurrence*>& given,
                          parser::CallContext& call,
                          std::vector<parser::Problem>& problems) -> std::optional<Config> {
    // A reference to the slot, so the assignment further down stores the value in the call.
    std::shared_ptr<const void>& kept = call.kept(key.get());
    // Once filled, the slot wins and the given occurrences are not looked at again. The cast back
    // from void is sound because this lambda stores nothing but a Config under its key.
    if (kept) {
      return std::static_pointer_cast<const config::OstrevaneConfig>(kept);
    }
    std::optional<Config> value = settle(given, call, problems);
    // Without a value the slot stays empty, so a later settle tries again instead of repeating an
    // empty result.
    if (value) {
      kept = *value;
    }
    return value;
  };
  return definition;
}

namespace {

// The text of a configuration template when there is one and it evaluates to non-blank text.
// The trimmed text must keep within the limit of the value that it makes.
std::optional<std::string> templateText(run::Infrastructure& infrastructure,
                                        const std::optional<std::string>& pattern,
                                        std::string_view option) {
  if (!pattern) {
    return std::nullopt;
  }
  std::string text = templates::eval(
      infrastructure, *pattern, {},
      templates::EvalLimits{.option = option, .maxLength = port::kMaxIdentityValueLength});
  if (text::isBlank(text)) {
    return std::nullopt;
  }
  return text;
}

}  // namespace

std::optional<port::ModuleId> Options::moduleId(run::Infrastructure& infrastructure,
                                                IdentitySource source) {
  if (auto text = templateText(infrastructure, infrastructure.getConfig().moduleId, "--module")) {
    return port::ModuleId::moduleIdFrom(*text);
  }
  return identityContext(infrastructure.getEnvironmentContext(), source).moduleId();
}

std::optional<port::BuildId> Options::buildId(run::Infrastructure& infrastructure,
                                              IdentitySource source) {
  if (auto text = templateText(infrastructure, infrastructure.getConfig().buildId, "--build")) {
    return port::BuildId::of(*text);
  }
  return identityContext(infrastructure.getEnvironmentContext(), source).buildId();
}

port::Submitter Options::submitter(run::Infrastructure& infrastructure, IdentitySource source) {
  return identityContext(infrastructure.getEnvironmentContext(), source).submitter();
}

}  // namespace ostrevane::cli::options

/*
 * Folds the optional git and source groups into one map through virtual calls, so a form changes
 * the outcome by overriding those two accessors.
 */
#include "cli/env/environment_context.hpp"

namespace ostrevane::cli::env {

data::AttributeMap EnvironmentContext::attributes() {
  data::AttributeMap map;
  if (auto git = gitAttributes()) {
    map = data::attributes::mergeAttributes(std::move(map), git->toAttributeMap());
  }
  if (auto source = sourceAttributes()) {
    map = data::attributes::mergeAttributes(std::move(map), source->toAttributeMap());
  }
  return map;
}

}  // namespace ostrevane::cli::env

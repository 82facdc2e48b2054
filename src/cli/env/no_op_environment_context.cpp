/*
 * Answers for a run without a CI system: a fixed source type, and an exception where a submitter
 * would be needed.
 */
#include "cli/env/no_op_environment_context.hpp"

#include <stdexcept>

namespace ostrevane::cli::env {

std::optional<data::attributes::SourceAttributes> NoOpEnvironmentContext::sourceAttributes() {
  return data::attributes::SourceAttributes(data::attributes::DataEventSourceType::cli());
}

port::Submitter NoOpEnvironmentContext::submitter() {
  throw std::runtime_error(kNoCliContextMessage);
}

}  // namespace ostrevane::cli::env

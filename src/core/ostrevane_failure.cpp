/*
 * Renders and hashes a failure by visiting the variant it holds, so each kind supplies its own
 * text while callers handle a single type.
 */
#include "core/ostrevane_failure.hpp"

#include <functional>

namespace ostrevane::core {

std::string CliError::toString() const { return "CliError(message=" + message + ")"; }

std::string EventValidationFailed::toString() const {
  return "EventValidationFailed(message=" + message + ", cause=" + cause + ")";
}

const std::string& OstrevaneFailure::message() const noexcept {
  return std::visit([](const auto& failure) -> const std::string& { return failure.message; },
                    m_kind);
}

std::string OstrevaneFailure::toString() const {
  return std::visit([](const auto& failure) { return failure.toString(); }, m_kind);
}

}  // namespace ostrevane::core

std::size_t std::hash<ostrevane::core::OstrevaneFailure>::operator()(
    const ostrevane::core::OstrevaneFailure& failure) const noexcept {
  const std::hash<std::string> text;
  // Starting from the variant index gives two kinds with the same message different starting
  // values.
  std::size_t h = failure.kind().index();
  h = h * 31 + text(failure.message());
  // Folded in only for the kind that has a cause, matching what operator== compares.
  if (const auto* validation = failure.as<ostrevane::core::EventValidationFailed>()) {
    h = h * 31 + text(validation->cause);
  }
  return h;
}

/*
 * Holds the non-template half of the variable accessors: their error texts and the integer and URI
 * conversions, whose exceptions EnvironmentVariable::convert replaces with mustBeMessage.
 */
#include "cli/env/environment_variable.hpp"

namespace ostrevane::cli::env {

std::string_view kindWord(VariableKind kind) {
  return kind == VariableKind::integer ? "integer" : "string";
}

std::string requiredMessage(std::string_view name) {
  std::string message = "env '";
  message += name;
  message += "' is required";
  return message;
}

// For "GITHUB_RUN_ID" of kind integer the text is "env 'GITHUB_RUN_ID' must be integer".
std::string mustBeMessage(std::string_view name, VariableKind kind) {
  std::string message = "env '";
  message += name;
  message += "' must be ";
  message += kindWord(kind);
  return message;
}

namespace detail {

std::int64_t convertInteger(const std::string& text) { return port::parseLong(text); }

port::Uri convertUri(const std::string& text) { return port::Uri::of(text); }

}  // namespace detail

}  // namespace ostrevane::cli::env

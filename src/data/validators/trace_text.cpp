/*
 * Renders an error and the errors it wraps as text, one entry per error from the outermost
 * inwards.
 */
#include "data/validators/trace_text.hpp"

#include <string_view>

#include "data/attributes/attribute_read_failure.hpp"
#include "text/error_kinds.hpp"

namespace ostrevane::data::validators {
namespace {

void appendLine(std::string& out, const std::exception& error) {
  const auto* named = dynamic_cast<const NamedError*>(&error);
  out += named != nullptr ? named->kindName() : std::string_view("std::exception");
  std::string_view message = error.what();
  if (!message.empty()) {
    out += ": ";
    out += message;
  }
  out += '\n';
}

// The error that `error` wraps, or null.
std::exception_ptr causeOf(const std::exception& error) {
  // This wrapper keeps its cause in its own member, so it is asked before the standard nesting
  // mechanism is tried.
  if (const auto* failure = dynamic_cast<const attributes::AttributeReadFailure*>(&error)) {
    return failure->cause();
  }
  if (const auto* nested = dynamic_cast<const std::nested_exception*>(&error)) {
    return nested->nested_ptr();
  }
  return nullptr;
}

}  // namespace

std::string traceText(const std::exception& error) {
  std::string out;
  appendLine(out, error);
  std::exception_ptr cause = causeOf(error);
  // Cause chains are short; the bound only guards against a cycle.
  for (int depth = 0; cause != nullptr && depth < 64; ++depth) {
    // An exception_ptr gives no direct access to its error, so it is rethrown here to be caught by
    // type.
    try {
      std::rethrow_exception(cause);
    } catch (const std::exception& wrapped) {
      out += "Caused by: ";
      appendLine(out, wrapped);
      // The next cause is fetched before the assignment releases the old pointer; the active
      // handler keeps `wrapped` alive meanwhile.
      cause = causeOf(wrapped);
    } catch (...) {
      // Something other than a std::exception has no message or cause to read, so the chain ends
      // here.
      out += "Caused by: unknown error\n";
      cause = nullptr;
    }
  }
  return out;
}

}  // namespace ostrevane::data::validators

#pragma once

#include <string>
#include <string_view>

#include "port/value_factory.hpp"

namespace ostrevane::port {

// A module of a project. Non-empty text.
class ModuleId final : public Value<ModuleId, std::string> {
 public:
  using Value::Value;
  static const ValueFactory<ModuleId>& factory();

  // A module id derived from a workflow file or a name: "-" for blank input; otherwise the
  // trimmed input, and when that starts with ".github/workflows/", with every occurrence of
  // that prefix and every ".yaml"/".yml" (any case) removed, trimmed again. Throws the `of`
  // failure when nothing is left.
  static ModuleId moduleIdFrom(std::string_view input);
};

}  // namespace ostrevane::port

#pragma once

#include <string>

#include "port/value_factory.hpp"

namespace ostrevane::port {

// A git ref, e.g. refs/heads/main. Non-empty text.
class CommitRef final : public Value<CommitRef, std::string> {
 public:
  using Value::Value;
  static const ValueFactory<CommitRef>& factory();
};

}  // namespace ostrevane::port

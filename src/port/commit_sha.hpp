#pragma once

#include <string>

#include "port/value_factory.hpp"

namespace ostrevane::port {

// A commit's hash (its digits and length are not checked). Non-empty text.
class CommitSHA final : public Value<CommitSHA, std::string> {
 public:
  using Value::Value;
  static const ValueFactory<CommitSHA>& factory();
};

}  // namespace ostrevane::port

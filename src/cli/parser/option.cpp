/*
 * Enters each option into its command's list and picks the name that messages use.
 */
#include "cli/parser/option.hpp"

#include "cli/parser/command.hpp"

namespace ostrevane::cli::parser {

const std::string& OptionSpec::longestName() const {
  // `names` must not be empty. Among equally long names the first wins.
  const std::string* longest = &names.front();
  for (const auto& name : names) {
    if (name.size() > longest->size()) {
      longest = &name;
    }
  }
  return *longest;
}

OptionBase::OptionBase(Command& owner, OptionSpec spec) : m_spec(std::move(spec)) {
  owner.registerOption(*this);
}

}  // namespace ostrevane::cli::parser

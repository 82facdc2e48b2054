/*
 * Holds the registration and lookup side of a command tree. Options and positional words enter
 * themselves through a raw pointer while they are constructed, so they have to outlive any use of
 * the command's lists. Lookups walk those lists in order, return the first exact match and give
 * null when nothing fits.
 */
#include "cli/parser/command.hpp"

#include <stdexcept>

namespace ostrevane::cli::parser {

Arguments::Arguments(Command& owner, std::string name, std::string help, std::size_t minCount)
    : m_name(std::move(name)), m_help(std::move(help)), m_minCount(minCount) {
  owner.registerArguments(*this);
}

void Arguments::settle(const std::vector<std::string>& words, std::vector<Problem>& problems) {
  // Replaces the words of an earlier settling, even when too few were given.
  m_words = words;
  // One problem is added however many words are missing.
  if (m_words.size() < m_minCount) {
    problems.push_back({Problem::Kind::MissingArgument, m_name, {}});
  }
}

Command::Command(std::string name) : m_name(std::move(name)) {}

Command* Command::findSubcommand(std::string_view name) const {
  for (const auto& subcommand : m_subcommands) {
    if (subcommand->name() == name) {
      return subcommand.get();
    }
  }
  return nullptr;
}

const OptionBase* Command::findOption(std::string_view name) const {
  for (const OptionBase* option : m_options) {
    for (const auto& optionName : option->spec().names) {
      if (optionName == name) {
        return option;
      }
    }
  }
  return nullptr;
}

CallContext& Command::callContext() const {
  if (m_call == nullptr) {
    throw std::logic_error("command " + m_name + " is not part of a call");
  }
  return *m_call;
}

void Command::registerOption(OptionBase& option) { m_options.push_back(&option); }

void Command::registerArguments(Arguments& arguments) {
  if (m_arguments != nullptr) {
    throw std::logic_error("command " + m_name + " declares positional arguments twice");
  }
  m_arguments = &arguments;
}

}  // namespace ostrevane::cli::parser

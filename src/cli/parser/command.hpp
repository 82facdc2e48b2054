#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/parser/call_context.hpp"
#include "cli/parser/option.hpp"

namespace ostrevane::cli::parser {

class Command;

// The positional words of a command (at most one such declaration per command).
// Registers itself with the command on construction. Not movable.
class Arguments {
 public:
  Arguments(Command& owner, std::string name, std::string help, std::size_t minCount = 0);
  Arguments(const Arguments&) = delete;
  Arguments& operator=(const Arguments&) = delete;

  const std::string& name() const { return m_name; }
  const std::string& help() const { return m_help; }
  std::size_t minCount() const { return m_minCount; }

  // The words of the latest settling, in command-line order.
  const std::vector<std::string>& value() const { return m_words; }

  void settle(const std::vector<std::string>& words, std::vector<Problem>& problems);

 private:
  std::string m_name;
  std::string m_help;
  std::size_t m_minCount;
  std::vector<std::string> m_words;
};

// A command of a command tree: a name, a help text, options, positional arguments and
// subcommands. Every command also has the help option "-h", "--help". Commands are not
// movable: their options and subcommands point at them.
class Command {
 public:
  static constexpr std::string_view kShortHelpName = "-h";
  static constexpr std::string_view kLongHelpName = "--help";

  explicit Command(std::string name);
  virtual ~Command() = default;
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

  const std::string& name() const { return m_name; }

  // The command's help text, shown in its help page and its parent's command list.
  virtual std::string help() const { return {}; }
  // Whether several subcommands may follow this command in one call.
  virtual bool allowMultipleSubcommands() const { return false; }

  // Adds a subcommand after those added before; the help lists them in this order.
  template <class C>
  C& addSubcommand(std::unique_ptr<C> subcommand) {
    C& added = *subcommand;
    m_subcommands.push_back(std::move(subcommand));
    return added;
  }
  const std::vector<std::unique_ptr<Command>>& subcommands() const { return m_subcommands; }
  Command* findSubcommand(std::string_view name) const;

  // The options in declaration order (the help option not included).
  const std::vector<OptionBase*>& options() const { return m_options; }
  const OptionBase* findOption(std::string_view name) const;
  Arguments* arguments() const { return m_arguments; }

  // The shared data of the call this command is part of; valid from the command's first
  // settling in a call until that call ends. Throws std::logic_error before that.
  CallContext& callContext() const;

  // Used by the parser when it settles the command for a call.
  void bindCall(CallContext& call) { m_call = &call; }

 private:
  friend class OptionBase;
  friend class Arguments;
  void registerOption(OptionBase& option);
  void registerArguments(Arguments& arguments);

  std::string m_name;
  std::vector<OptionBase*> m_options;
  Arguments* m_arguments = nullptr;
  std::vector<std::unique_ptr<Command>> m_subcommands;
  CallContext* m_call = nullptr;
};

}  // namespace ostrevane::cli::parser

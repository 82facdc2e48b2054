#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace ostrevane::cli::parser {

class Command;

// One thing wrong with the words given to one command.
struct Problem {
  enum class Kind {
    NoSuchOption,        // subject: the option word as given
    NoSuchSubcommand,    // subject: the word
    UnexpectedArgument,  // subject: the word
    MissingValue,        // subject: the option name
    UnexpectedValue,     // subject: the option name
    MissingOption,       // subject: the option name
    InvalidValue,        // subject: the option name; detail: the conversion's message
    MissingArgument,     // subject: the argument's name
    ArgumentFile,        // subject: the file name; detail: the complete message
  };

  Kind kind;
  std::string subject;
  std::string detail;

  // The text shown to the user, e.g. "missing option --org" or
  // "invalid value for --org: OrgId: must not be empty".
  std::string message() const;

  friend bool operator==(const Problem&, const Problem&) = default;
};

// Base of the errors through which the parser ends a call: a help request, a usage
// error, a command called without its required subcommand. They name the command
// (and its path from the root) they belong to, so they can be rendered.
class ParserError : public std::runtime_error {
 public:
  ParserError(const std::string& what, const Command& command, std::vector<std::string> path)
      : std::runtime_error(what), m_command(&command), m_path(std::move(path)) {}

  const Command& command() const { return *m_command; }
  // Command names from the root to the command, root first.
  const std::vector<std::string>& path() const { return m_path; }

 private:
  const Command* m_command;
  std::vector<std::string> m_path;
};

// -h or --help was given for `command`; the help goes to standard output.
class HelpRequest : public ParserError {
 public:
  HelpRequest(const Command& command, std::vector<std::string> path)
      : ParserError("help requested", command, std::move(path)) {}
};

// `command` has subcommands but was called without one; its help goes to standard error.
class MissingSubcommand : public ParserError {
 public:
  MissingSubcommand(const Command& command, std::vector<std::string> path)
      : ParserError("missing subcommand", command, std::move(path)) {}
};

// The words given to one command are wrong: one or more problems, in the order found.
class UsageError : public ParserError {
 public:
  UsageError(const Command& command, std::vector<std::string> path, std::vector<Problem> problems);

  const std::vector<Problem>& problems() const { return m_problems; }

 private:
  std::vector<Problem> m_problems;
};

}  // namespace ostrevane::cli::parser

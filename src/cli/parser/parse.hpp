#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cli/parser/call_context.hpp"
#include "cli/parser/command.hpp"
#include "cli/parser/parser_error.hpp"

namespace ostrevane::cli::parser {

// Raised by an argument-file reader; the message is shown as the usage error.
class ArgumentFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ParseSettings {
  // Gives the words of the argument file named by a word "@name" (called with "name").
  // Empty: argument files are off and "@name" is an ordinary word.
  std::function<std::vector<std::string>(const std::string& name)> argumentFile;
  // Argument files may name further argument files, up to this depth; a deeper (or
  // recursive) file is a usage error.
  std::size_t maxArgumentFileDepth = 16;
  // At most this many argument files are read in one parse: files that each name several
  // others would otherwise expand exponentially within the depth bound.
  std::size_t maxArgumentFiles = 1000;
};

// One occurrence of a command on the command line, with the words given to it.
struct Invocation {
  Command* command = nullptr;
  std::vector<std::string> path;  // command names from the root, root first
  std::vector<std::pair<const OptionBase*, Occurrence>> given;
  std::vector<std::string> arguments;
  bool helpRequested = false;
  bool hasSubcommand = false;
  // The first problem met while consuming this command's words; parsing stopped there.
  std::optional<Problem> recorded;
};

// The invocation chain: the root first, then every subcommand occurrence in command-line
// order (depth first).
struct ParseResult {
  std::vector<Invocation> chain;
};

// Splits `words` into invocations of `root` and its subcommands. Never throws for bad
// words: a problem is recorded on the invocation it belongs to and parsing stops there.
//
// Words: "--" ends option parsing for good (every later word is a positional argument of
// the current command, and no argument file is read). "--name=value" attaches a value;
// "-h"/"--help" request help; any other word beginning with "-" (but not "-" alone) is an
// option. A word naming a subcommand of the current command starts that subcommand; where
// the parent allows several subcommands, a word naming a sibling starts the sibling.
// "@file" is replaced by the file's words (ParseSettings), "@@x" is the word "@x".
ParseResult parse(Command& root, const std::vector<std::string>& words,
                  const ParseSettings& settings);

// Throws HelpRequest for the first invocation in chain order that asked for help.
void processEagerOptions(const ParseResult& result);

// Settles one invocation just before its command runs: throws UsageError with the recorded
// problem, or MissingSubcommand when a command with subcommands was given none; otherwise
// settles every option and the arguments against `call` (the defaults see the context
// object of this moment) and throws UsageError with all problems found. Errors of a
// default's computation propagate unchanged.
void finalise(const Invocation& invocation, CallContext& call);

}  // namespace ostrevane::cli::parser

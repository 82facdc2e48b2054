/*
 * Builds the texts that users see for parse problems. Each Problem turns its kind, subject and
 * detail into one message, and UsageError joins the messages into its what() text while keeping
 * the problems themselves for callers.
 */
#include "cli/parser/parser_error.hpp"

#include "text/whitespace.hpp"

namespace ostrevane::cli::parser {

std::string Problem::message() const {
  switch (kind) {
    case Kind::NoSuchOption:
      return "no such option: " + subject;
    case Kind::NoSuchSubcommand:
      return "no such subcommand: " + subject;
    case Kind::UnexpectedArgument:
      return "unexpected argument: " + subject;
    case Kind::MissingValue:
      return "option " + subject + " requires a value";
    case Kind::UnexpectedValue:
      return "option " + subject + " does not take a value";
    case Kind::MissingOption:
      return "missing option " + subject;
    case Kind::InvalidValue: {
      // A blank detail also drops the colon, so "--n" with detail " " gives just "invalid value
      // for --n".
      return text::isBlank(detail) ? "invalid value for " + subject
                                   : "invalid value for " + subject + ": " + detail;
    }
    case Kind::MissingArgument:
      return "missing argument " + subject;
    case Kind::ArgumentFile:
      return detail;
  }
  // Reached only if kind holds a value outside the enumeration.
  return detail;
}

namespace {
std::string joinMessages(const std::vector<Problem>& problems) {
  std::string text;
  for (const auto& problem : problems) {
    if (!text.empty()) {
      text += "\n";
    }
    text += problem.message();
  }
  return text;
}
}  // namespace

// The base class is initialised before m_problems, so joinMessages reads the list before it is
// moved away.
UsageError::UsageError(const Command& command, std::vector<std::string> path,
                       std::vector<Problem> problems)
    : ParserError(joinMessages(problems), command, std::move(path)),
      m_problems(std::move(problems)) {}

}  // namespace ostrevane::cli::parser

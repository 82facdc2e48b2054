#pragma once

#include <string>
#include <vector>

#include "cli/io/terminal.hpp"
#include "cli/parser/command.hpp"
#include "cli/parser/parser_error.hpp"

namespace ostrevane::cli::parser {

// The usage line of `command` called by `path`, e.g. "Usage: ostrevane collect [OPTIONS]".
std::string renderUsage(const Command& command, const std::vector<std::string>& path);

// The help page: usage line, help text, options, positional arguments and subcommands,
// laid out for `width` columns, lines joined by "\n", no line end after the last one.
std::string renderHelp(const Command& command, const std::vector<std::string>& path,
                       int width = io::Terminal::kWidth);

// The usage line, a hint where help is found, and one "Error: " line per problem.
std::string renderUsageError(const UsageError& error, int width = io::Terminal::kWidth);

// Prints a parser error on `terminal`: help asked for on standard output, the help of a
// command called without its subcommand and usage errors on standard error.
void printParserError(const ParserError& error, io::Terminal& terminal);

// `text` broken into lines of at most `width` columns at blanks (a longer word keeps its
// own line); existing line breaks are kept.
std::vector<std::string> wrapText(const std::string& text, int width);

}  // namespace ostrevane::cli::parser

#pragma once

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/inline/ostrevane_internal_command.hpp"
#include "cli/io/clock.hpp"
#include "data/data_event.hpp"
#include "data/data_event_id.hpp"

namespace ostrevane::port {
class OstrevaneRandoms;
}

namespace ostrevane::cli::in_line {

// Runs the in-line command lines of captured test output: every line that begins with
// "##ostrevane" at its first character (case-sensitive) is one command of the in-line tree,
// and its events relate to the event the caller names. A line that cannot be run is reported
// on `out` and skipped; the text's content never makes `collect` fail.
class OstrevaneInternalCollector {
 public:
  // The clock and random source are the run's and outlive the collector.
  OstrevaneInternalCollector(io::Clock& clock, port::OstrevaneRandoms& randoms,
                             std::ostream& out = std::cout);

  // The events of the command lines of `text` (split at CR LF, LF and CR) that ran, in line
  // order. After the prefix, the rest of the line is trimmed and split into words like an
  // argument file, but "@name" is never read as one: test output must not make the run read
  // and upload local files.
  std::vector<data::DataEvent> collect(const data::DataEventId& relatedTo, std::string_view text);

 private:
  io::Clock* m_clock;
  port::OstrevaneRandoms* m_randoms;
  std::ostream* m_out;
};

// The in-line collector as the test-report parser calls it on a suite's captured output:
// one collector over the run's clock and random source, reporting on standard output.
std::vector<data::DataEvent> collectInlineCommands(io::Clock& clock,
                                                   port::OstrevaneRandoms& randoms,
                                                   const data::DataEventId& relatedTo,
                                                   std::string_view text);

// Splits `line` into words (the argument-file lexer) and runs them (below). Lexing errors
// propagate.
std::vector<data::DataEvent> parseAndRun(OstrevaneInternalCommand& command, std::string_view line);

// Parses `words` with `command` as the top of a command line of its own (no argument files, a
// fresh context object), then: help requests anywhere fail first; each command of the parsed
// path, root first, is settled and run, its events appended. Every failure propagates: the
// parser's errors (usage errors, help, a missing subcommand) and those of a run.
std::vector<data::DataEvent> parseAndRun(OstrevaneInternalCommand& command,
                                         const std::vector<std::string>& words);

// The report of a line that failed: "Invalid ostrevane line ", the trimmed line, "Error:" and
// `message`, each of the last three on a line of its own indented by three blanks, then a line
// of three blanks; lines joined by LF, no line end at the end. A message's further lines keep
// their text after a leading "|" only.
std::string invalidLineReport(std::string_view line, std::string_view message);

// The message of a failed line as the report shows it: the lexer's or run's message; for a
// usage error, the conversion's message when it is a single invalid value, else "null"; "null"
// for help requests, a missing subcommand and failures without a message.
std::string failureMessage(const std::exception& failure);

}  // namespace ostrevane::cli::in_line

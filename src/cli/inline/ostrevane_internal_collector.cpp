#include "cli/inline/ostrevane_internal_collector.hpp"

#include <new>
#include <ostream>

#include "cli/io/terminal.hpp"
#include "cli/parser/parse.hpp"
#include "cli/parser/parser_error.hpp"
#include "cli/parser/word_splitter.hpp"
#include "text/lines.hpp"
#include "text/utf8.hpp"
#include "text/whitespace.hpp"

namespace ostrevane::cli::in_line {

namespace {

// `line` after the white space at its start, when that is followed by "|"; nothing otherwise.
std::optional<std::string_view> afterMargin(std::string_view line) {
  std::size_t pos = 0;
  while (pos < line.size()) {
    std::size_t next = pos;
    const char32_t c = text::decodeNext(line, next);
    if (!text::isWhitespace(c)) {
      if (c == U'|') {
        return line.substr(next);
      }
      return std::nullopt;
    }
    pos = next;
  }
  return std::nullopt;
}

}  // namespace

OstrevaneInternalCollector::OstrevaneInternalCollector(io::Clock& clock,
                                                       port::OstrevaneRandoms& randoms,
                                                       std::ostream& out)
    : m_clock(&clock), m_randoms(&randoms), m_out(&out) {}

std::vector<data::DataEvent> OstrevaneInternalCollector::collect(const data::DataEventId& relatedTo,
                                                                 std::string_view text) {
  // A command line begins with the root's name, so text without it anywhere has none; test
  // output of that kind is the common case and the largest.
  if (text.find(kInternalRootName) == std::string_view::npos) {
    return {};
  }
  // One tree for the whole text; each line is parsed afresh against it.
  const std::unique_ptr<OstrevaneInternalCommand> root =
      OstrevaneInternalCommands(relatedTo, *m_clock, *m_randoms);
  io::Terminal terminal(*m_out, *m_out);
  std::vector<data::DataEvent> events;
  for (std::string_view line : text::splitLines(text)) {
    if (line.substr(0, kInternalRootName.size()) != kInternalRootName) {
      continue;
    }
    try {
      std::vector<data::DataEvent> made =
          parseAndRun(*root, text::trim(line.substr(kInternalRootName.size())));
      events.insert(events.end(), std::make_move_iterator(made.begin()),
                    std::make_move_iterator(made.end()));
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& failure) {
      terminal.println(invalidLineReport(text::trim(line), failureMessage(failure)));
    }
  }
  return events;
}

std::vector<data::DataEvent> collectInlineCommands(io::Clock& clock,
                                                   port::OstrevaneRandoms& randoms,
                                                   const data::DataEventId& relatedTo,
                                                   std::string_view text) {
  return OstrevaneInternalCollector(clock, randoms).collect(relatedTo, text);
}

std::vector<data::DataEvent> parseAndRun(OstrevaneInternalCommand& command, std::string_view line) {
  return parseAndRun(command, parser::splitWords(line));
}

std::vector<data::DataEvent> parseAndRun(OstrevaneInternalCommand& command,
                                         const std::vector<std::string>& words) {
  // Help is never rendered here, so the terminal of the parse writes nowhere.
  std::ostream nowhere(nullptr);
  io::Terminal terminal(nowhere, nowhere);
  parser::CallContext call(terminal);
  // Default settings: no argument files, so "@name" is an ordinary word.
  const parser::ParseResult parsed = parser::parse(command, words, parser::ParseSettings{});
  parser::processEagerOptions(parsed);
  std::vector<data::DataEvent> events;
  for (const parser::Invocation& invocation : parsed.chain) {
    parser::finalise(invocation, call);
    std::vector<data::DataEvent> made =
        dynamic_cast<OstrevaneInternalCommand&>(*invocation.command).run();
    events.insert(events.end(), std::make_move_iterator(made.begin()),
                  std::make_move_iterator(made.end()));
  }
  return events;
}

std::string invalidLineReport(std::string_view line, std::string_view message) {
  // The report is a margin template filled in first, then stripped of its margin, so a
  // message's own further lines lose a leading "|" too.
  const std::string margin(24, ' ');
  std::string filled = "Invalid ostrevane line \n";
  filled += margin + "|   " + std::string(line) + "\n";
  filled += margin + "|Error:\n";
  filled += margin + "|   " + std::string(message) + "\n";
  filled += margin + "|   \n";
  filled += std::string(20, ' ');
  const std::vector<std::string_view> lines = text::splitLines(filled);
  std::string report;
  bool first = true;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if ((i == 0 || i + 1 == lines.size()) && text::isBlank(lines[i])) {
      continue;
    }
    if (!first) {
      report += '\n';
    }
    first = false;
    report += afterMargin(lines[i]).value_or(lines[i]);
  }
  return report;
}

std::string failureMessage(const std::exception& failure) {
  if (const auto* usage = dynamic_cast<const parser::UsageError*>(&failure)) {
    const std::vector<parser::Problem>& problems = usage->problems();
    if (problems.size() == 1 && problems.front().kind == parser::Problem::Kind::InvalidValue) {
      return problems.front().detail;
    }
    return "null";
  }
  if (dynamic_cast<const parser::ParserError*>(&failure) != nullptr ||
      dynamic_cast<const FailureWithoutMessage*>(&failure) != nullptr) {
    return "null";
  }
  return failure.what();
}

}  // namespace ostrevane::cli::in_line

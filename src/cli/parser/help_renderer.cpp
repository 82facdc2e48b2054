/*
 * Turns a command's declarations into the plain text of usage lines, help pages and usage errors.
 * Each page is collected as a vector of lines and joined only at the end, so that no line end
 * follows the last one. Options, positional words and subcommands share one two-column table
 * layout, and the word wrapper serves both that table and the running text. Widths are measured in
 * code points, not bytes, so that non-ASCII text lines up.
 */
#include "cli/parser/help_renderer.hpp"

#include <algorithm>
#include <cstddef>

namespace ostrevane::cli::parser {

namespace {

constexpr std::string_view kHelpText = "Show this help and exit";
// The help column of the option and command tables starts at most this far in.
constexpr std::size_t kMaxHelpColumn = 30;
constexpr std::size_t kIndent = 2;
constexpr std::size_t kGap = 2;

// Columns a text takes: one per code point (no wide characters in our texts).
std::size_t columns(const std::string& text) {
  std::size_t count = 0;
  for (char c : text) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte "é" counts as
    // one column.
    if ((static_cast<unsigned char>(c) & 0xC0U) != 0x80U) {
      ++count;
    }
  }
  return count;
}

std::string joinPath(const std::vector<std::string>& path) {
  std::string text;
  for (const auto& name : path) {
    text += (text.empty() ? "" : " ") + name;
  }
  return text;
}

std::string upper(std::string text) {
  for (char& c : text) {
    // Changes ASCII letters only; the bytes of multi-byte characters pass through untouched.
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return text;
}

std::string optionLabel(const OptionSpec& spec) {
  std::string label;
  for (const auto& name : spec.names) {
    label += (label.empty() ? "" : ", ") + name;
  }
  switch (spec.arity) {
    case Arity::Flag:
      break;
    case Arity::OneValue:
      label += " " + spec.metavar;
      break;
    case Arity::OptionalValue:
      label += "[=" + spec.metavar + "]";
      break;
    case Arity::Values:
      // With the placeholder "text", a list that may be empty reads "--name [text]..." and one
      // that needs a value reads "--name text...".
      label += spec.minValues == 0 ? " [" + spec.metavar + "]..." : " " + spec.metavar + "...";
      break;
  }
  return label;
}

// Two-column table: labels indented by two blanks, help texts in one column after them.
void appendTable(std::vector<std::string>& lines,
                 const std::vector<std::pair<std::string, std::string>>& rows, int width) {
  std::size_t widest = 0;
  for (const auto& row : rows) {
    widest = std::max(widest, columns(row.first));
  }
  // A widest label of 10 columns puts the help at 2 + 10 + 2 = 14; one of 40 would give 44 and is
  // held at 30.
  const std::size_t column = std::min(kIndent + widest + kGap, kMaxHelpColumn);
  // The floor of 20 wins over `width`: for width 40 and column 30 the help still gets 20 columns,
  // so such lines may reach column 50.
  const int helpWidth = std::max(20, width - static_cast<int>(column));
  for (const auto& [label, help] : rows) {
    std::string line = std::string(kIndent, ' ') + label;
    std::vector<std::string> helpLines = wrapText(help, helpWidth);
    std::size_t first = 0;
    // A label that leaves no gap before the column stands alone, and its help starts on the next
    // line. At column 30 a label of 26 still shares its line, one of 27 does not. The test also
    // keeps the unsigned subtraction below from wrapping around.
    if (!helpLines.empty() && columns(line) + kGap <= column) {
      line += std::string(column - columns(line), ' ') + helpLines[0];
      first = 1;
    }
    lines.push_back(line);
    for (std::size_t i = first; i < helpLines.size(); ++i) {
      lines.push_back(std::string(column, ' ') + helpLines[i]);
    }
  }
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    text += (i > 0 ? "\n" : "") + lines[i];
  }
  return text;
}

}  // namespace

std::vector<std::string> wrapText(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // `<=` lets a text that ends in a line break yield a last empty line: "a\n" gives "a" and "".
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    std::string paragraph =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string line;
    std::size_t at = 0;
    while (at < paragraph.size()) {
      std::size_t space = paragraph.find(' ', at);
      std::string word =
          paragraph.substr(at, space == std::string::npos ? std::string::npos : space - at);
      at = space == std::string::npos ? paragraph.size() : space + 1;
      // Leading and repeated blanks produce empty words; dropping them means indentation and runs
      // of blanks are not kept.
      if (word.empty()) {
        continue;
      }
      // At width 10, "abcdef" takes a three-letter word (6 + 1 + 3 = 10), but a four-letter one
      // starts a new line. An empty line accepts a word of any length, so an overlong word is
      // never split.
      if (!line.empty() && static_cast<int>(columns(line) + 1 + columns(word)) > width) {
        lines.push_back(line);
        line.clear();
      }
      line += (line.empty() ? "" : " ") + word;
    }
    // Pushed even when empty, which keeps blank lines between paragraphs.
    lines.push_back(line);
    if (end == std::string::npos) {
      break;
    }
    start = end + 1;
  }
  // Empty or all-blank text yields no lines at all, so a table row without help ends at its label,
  // with no padding after it.
  if (lines.size() == 1 && lines[0].empty()) {
    lines.clear();
  }
  return lines;
}

std::string renderUsage(const Command& command, const std::vector<std::string>& path) {
  // "[OPTIONS]" is unconditional because every command has at least the help option.
  std::string usage = "Usage: " + joinPath(path) + " [OPTIONS]";
  if (const Arguments* arguments = command.arguments()) {
    const std::string name = upper(arguments->name());
    usage += arguments->minCount() == 0 ? " [--] [" + name + "]..." : " [--] " + name + "...";
  }
  if (!command.subcommands().empty()) {
    usage += " COMMAND [ARGS]...";
    if (command.allowMultipleSubcommands()) {
      usage += " [COMMAND [ARGS]...]...";
    }
  }
  return usage;
}

std::string renderHelp(const Command& command, const std::vector<std::string>& path, int width) {
  std::vector<std::string> lines = wrapText(renderUsage(command, path), width);
  const std::string help = command.help();
  if (!help.empty()) {
    lines.emplace_back();
    for (auto& line : wrapText(help, width)) {
      lines.push_back(std::move(line));
    }
  }

  std::vector<std::pair<std::string, std::string>> options;
  for (const OptionBase* option : command.options()) {
    if (!option->spec().hidden) {
      options.emplace_back(optionLabel(option->spec()), option->spec().help);
    }
  }
  // The help option is not among `options()`, so its row is added by hand, last; the table
  // therefore has at least one row.
  options.emplace_back(
      std::string(Command::kShortHelpName) + ", " + std::string(Command::kLongHelpName),
      std::string(kHelpText));
  lines.emplace_back();
  lines.emplace_back("Options:");
  appendTable(lines, options, width);

  if (const Arguments* arguments = command.arguments()) {
    lines.emplace_back();
    lines.emplace_back("Arguments:");
    appendTable(lines, {{upper(arguments->name()), arguments->help()}}, width);
  }

  if (!command.subcommands().empty()) {
    std::vector<std::pair<std::string, std::string>> commands;
    for (const auto& subcommand : command.subcommands()) {
      commands.emplace_back(subcommand->name(), subcommand->help());
    }
    lines.emplace_back();
    lines.emplace_back("Commands:");
    appendTable(lines, commands, width);
  }
  return joinLines(lines);
}

std::string renderUsageError(const UsageError& error, int width) {
  std::vector<std::string> lines = wrapText(renderUsage(error.command(), error.path()), width);
  // Only the usage line is wrapped; the hint and the problem messages keep their full length.
  lines.push_back("Try '" + joinPath(error.path()) + " --help' for help.");
  lines.emplace_back();
  for (const Problem& problem : error.problems()) {
    lines.push_back("Error: " + problem.message());
  }
  return joinLines(lines);
}

void printParserError(const ParserError& error, io::Terminal& terminal) {
  if (const auto* usage = dynamic_cast<const UsageError*>(&error)) {
    terminal.printlnError(renderUsageError(*usage));
  } else if (dynamic_cast<const HelpRequest*>(&error) != nullptr) {
    terminal.println(renderHelp(error.command(), error.path()));
  } else {
    terminal.printlnError(renderHelp(error.command(), error.path()));
  }
}

}  // namespace ostrevane::cli::parser

#pragma once

#include <ostream>
#include <string_view>

namespace ostrevane::cli::io {

// The plain terminal of one call: no colours, no styles, not interactive. Every line
// printed through it ends with the platform's line end ("\n" here).
class Terminal {
 public:
  // Width and height the help layout assumes for a non-interactive terminal.
  static constexpr int kWidth = 79;
  static constexpr int kHeight = 24;

  Terminal(std::ostream& out, std::ostream& err) : m_out(&out), m_err(&err) {}

  // Prints `text` and a line end on standard output.
  void println(std::string_view text);
  // Prints `text` and a line end on standard error.
  void printlnError(std::string_view text);
  // Prints `text` as it is on standard output (no line end added).
  void print(std::string_view text);
  void flush();

 private:
  std::ostream* m_out;
  std::ostream* m_err;
};

}  // namespace ostrevane::cli::io

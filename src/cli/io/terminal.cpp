#include "cli/io/terminal.hpp"

namespace ostrevane::cli::io {

namespace {
constexpr std::string_view kLineEnd = "\n";
}

void Terminal::println(std::string_view text) {
  // Flushed at once: a child process (trace) and this program share the streams, and
  // output must keep the order in which it was made.
  *m_out << text << kLineEnd;
  m_out->flush();
}

void Terminal::printlnError(std::string_view text) {
  // Standard output may hold earlier lines of the same call; keep the order they were made in.
  m_out->flush();
  *m_err << text << kLineEnd;
  m_err->flush();
}

void Terminal::print(std::string_view text) {
  *m_out << text;
  m_out->flush();
}

void Terminal::flush() {
  m_out->flush();
  m_err->flush();
}

}  // namespace ostrevane::cli::io

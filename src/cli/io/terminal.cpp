#include "cli/io/terminal.hpp"

#include "text/whitespace.hpp"

namespace ostrevane::cli::io {

namespace {
constexpr std::string_view kLineEnd = "\n";
constexpr std::string_view kMask = "***";
using Stretch = text::SecretSpellings::Stretch;
}  // namespace

void Terminal::addSecret(std::string_view secret) {
  // A header value loses white space at its ends on the way, so a reply can quote only the rest.
  const std::string_view trimmed = text::trim(secret);
  if (trimmed.size() >= kMinSecretLength) {
    m_secrets.add(trimmed);
  }
}

std::string Terminal::masked(std::string_view text) const {
  const std::vector<Stretch> stretches = m_secrets.find(text);
  if (stretches.empty()) {
    return std::string(text);
  }
  std::string result;
  result.reserve(text.size());
  std::size_t shown = 0;
  for (const Stretch& stretch : stretches) {
    result.append(text.substr(shown, stretch.begin - shown));
    result += kMask;
    shown = stretch.end;
  }
  result.append(text.substr(shown));
  return result;
}

void Terminal::write(std::ostream& stream, std::string_view text) const {
  if (m_secrets.secrets().empty()) {
    stream << text;
  } else {
    stream << masked(text);
  }
}

void Terminal::println(std::string_view text) {
  // Flushed at once: a child process (trace) and this program share the streams, and
  // output must keep the order in which it was made.
  write(*m_out, text);
  *m_out << kLineEnd;
  m_out->flush();
}

void Terminal::printlnError(std::string_view text) {
  // Standard output may hold earlier lines of the same call; keep the order they were made in.
  m_out->flush();
  write(*m_err, text);
  *m_err << kLineEnd;
  m_err->flush();
}

void Terminal::print(std::string_view text) {
  write(*m_out, text);
  m_out->flush();
}

void Terminal::flush() {
  m_out->flush();
  m_err->flush();
}

}  // namespace ostrevane::cli::io

#include "cli/io/terminal.hpp"

#include <algorithm>

#include "text/control_characters.hpp"
#include "text/whitespace.hpp"

namespace ostrevane::cli::io {

namespace {
constexpr std::string_view kLineEnd = "\n";
constexpr std::string_view kMask = "***";
}  // namespace

void Terminal::addSecret(std::string_view secret) {
  // A header value loses white space at its ends on the way, so a reply can quote only the rest.
  const std::string trimmed(text::trim(secret));
  if (trimmed.size() < kMinSecretLength) {
    return;
  }
  for (std::string form : {trimmed, text::escapeControlCharacters(trimmed)}) {
    if (std::find(m_secrets.begin(), m_secrets.end(), form) == m_secrets.end()) {
      m_secrets.push_back(std::move(form));
    }
  }
}

std::string Terminal::masked(std::string_view text) const {
  std::vector<bool> covered;
  for (const std::string& secret : m_secrets) {
    // Every occurrence, overlapping ones included, so that no piece of a secret is left showing.
    for (std::size_t at = text.find(secret); at != std::string_view::npos;
         at = text.find(secret, at + 1)) {
      if (covered.empty()) {
        covered.resize(text.size(), false);
      }
      std::fill_n(covered.begin() + static_cast<std::ptrdiff_t>(at), secret.size(), true);
    }
  }
  if (covered.empty()) {
    return std::string(text);
  }
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!covered[i]) {
      result += text[i];
    } else if (i == 0 || !covered[i - 1]) {
      result += kMask;
    }
  }
  return result;
}

void Terminal::write(std::ostream& stream, std::string_view text) const {
  if (m_secrets.empty()) {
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

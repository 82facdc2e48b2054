#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "text/secret_spellings.hpp"

namespace ostrevane::cli::io {

// The plain terminal of one call: no colours, no styles, not interactive. Every line
// printed through it ends with the platform's line end ("\n" here).
//
// The terminal also keeps the run's secrets: every text printed through it, on standard output
// and standard error alike, has each spelling of a registered secret (as it is, percent-encoded,
// JSON-escaped, with its control characters escaped: see text::SecretSpellings) replaced by
// "***", so a service's reply that quotes a secret, or an error that holds such a reply, never
// shows it.
class Terminal {
 public:
  // Width and height the help layout assumes for a non-interactive terminal.
  static constexpr int kWidth = 79;
  static constexpr int kHeight = 24;

  // Secrets shorter than this (after trimming) are not masked: replacing every occurrence of a
  // few characters would mangle ordinary text and, by where the marks fall, still tell the
  // secret. Real tokens and keys are far longer.
  static constexpr std::size_t kMinSecretLength = 8;

  Terminal(std::ostream& out, std::ostream& err) : m_out(&out), m_err(&err) {}

  // Masks `secret` (white space at either end trimmed) in everything printed from now on, in
  // every spelling that text::SecretSpellings finds: as it is, with its control characters
  // escaped (the form in which server text is printed), percent-encoded or JSON-escaped. A
  // secret shorter than kMinSecretLength is ignored. Register secrets before the terminal is
  // shared between threads.
  void addSecret(std::string_view secret);

  // Prints `text` and a line end on standard output.
  void println(std::string_view text);
  // Prints `text` and a line end on standard error.
  void printlnError(std::string_view text);
  // Prints `text` as it is on standard output (no line end added).
  void print(std::string_view text);
  void flush();

  // The secrets masked, each as registered (trimmed); every spelling of them is masked.
  const std::vector<std::string>& secrets() const noexcept { return m_secrets.secrets(); }

  // `text` with every stretch covered by spellings of the registered secrets (overlapping or
  // adjacent ones together) replaced by one "***".
  std::string masked(std::string_view text) const;

 private:
  void write(std::ostream& stream, std::string_view text) const;

  std::ostream* m_out;
  std::ostream* m_err;
  text::SecretSpellings m_secrets;
};

}  // namespace ostrevane::cli::io

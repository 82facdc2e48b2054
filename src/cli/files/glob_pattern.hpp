#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ostrevane::cli::files {

// A glob pattern that cannot be compiled: a trailing escape, an unclosed bracket expression or
// group, a nested group, a bad range, a separator inside brackets.
class InvalidGlobPattern : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// A glob pattern over "/"-separated path texts, compiled once. It matches a whole text, never a
// part of it, letter case counting:
//   "*" any run of characters without "/"; "**" any run, "/" included; "?" one character but "/";
//   "[a-z0-9_]" one character but "/" out of a set ("[!...]" negates it, a "-" in the first place
//   is literal); "{src,test}" one of the comma-separated sub-patterns (no nesting);
//   "\x" the character x itself; every other character itself.
// Characters are Unicode code points of the UTF-8 texts (a malformed byte sequence reads as
// U+FFFD). Matching time grows with the text's length times the pattern's, never exponentially.
class GlobPattern {
 public:
  // Throws InvalidGlobPattern.
  explicit GlobPattern(std::string_view pattern);

  bool matches(std::string_view path) const;

  // The states of a match in progress, for many texts that share a prefix (the files of one
  // directory): read the prefix once with `advance`, then finish each text with `matchesFrom`.
  // Reading a text in pieces gives the same result as reading it whole, as long as no piece
  // ends inside a UTF-8 sequence.
  class Progress {
   public:
    // True when no continuation of the text read so far can match.
    bool dead() const { return m_dead; }

   private:
    friend class GlobPattern;
    std::vector<std::uint64_t> m_states{};
    bool m_dead = false;
  };

  // Nothing read yet.
  Progress begin() const;
  // `progress` after reading `text` as well.
  Progress advance(const Progress& progress, std::string_view text) const;
  // Whether the text read so far followed by `rest` matches.
  bool matchesFrom(const Progress& progress, std::string_view rest) const;

  const std::string& text() const { return m_text; }

 private:
  enum class Op { character, anyButSeparator, set, star, doubleStar, fork, jump, match };

  struct Instruction {
    Op op = Op::match;
    char32_t character = 0;
    // Index into m_sets for Op::set; jump target for Op::jump; first of m_forks for Op::fork.
    std::size_t argument = 0;
    std::size_t count = 0;  // number of fork targets
  };

  struct Range {
    char32_t first = 0;
    char32_t last = 0;
  };

  struct CharacterSet {
    std::vector<Range> ranges{};
    bool negated = false;
  };

  class Compiler;

  // The states reached from `pc` without reading a character, as a bit set.
  void computeClosure(std::size_t pc, std::vector<bool>& visited, std::uint64_t* closure) const;
  bool accepts(std::size_t pc, char32_t c) const;
  bool inSet(const CharacterSet& set, char32_t c) const;
  void prepareMatching();
  // Reads `text` from the states in `current`, with `spare` (as large) for scratch. Returns the
  // buffer that holds the states after it, or nullptr when no state is left.
  std::uint64_t* read(std::uint64_t* current, std::uint64_t* spare, std::string_view text) const;
  std::uint64_t* readOneWord(std::uint64_t* current, std::string_view text) const;
  // Whether reading `rest` from the states `start` (m_words words) ends in the match state.
  bool finish(const std::uint64_t* start, std::string_view rest) const;

  std::string m_text;
  std::vector<Instruction> m_program;
  std::vector<CharacterSet> m_sets;
  std::vector<std::size_t> m_forkTargets;

  // Matching follows every state at once, as bit sets of m_words words per set.
  std::size_t m_words = 0;
  std::size_t m_matchState = 0;
  // Per state: the state that reading an accepted character leads to.
  std::vector<std::size_t> m_next;
  // Per state: its closure; m_closures[pc * m_words ...].
  std::vector<std::uint64_t> m_closures;
  // Per ASCII character: the states that accept it.
  std::vector<std::uint64_t> m_asciiAccepting;
};

}  // namespace ostrevane::cli::files

/*
 * Compiles a glob into a small program of instructions and runs it over path text as a
 * nondeterministic automaton. Compiler fills the program, the sets and the fork targets;
 * prepareMatching then derives the tables that matching reads. A set of states is a bit mask with
 * one bit per instruction, spread over m_words words of 64 bits. Whole paths go through matches,
 * while begin, advance and matchesFrom carry the mask from one piece of text to the next, so a
 * shared prefix need be read just once.
 */
#include "cli/files/glob_pattern.hpp"

#include <algorithm>
#include <optional>

#include "text/utf8.hpp"

namespace ostrevane::cli::files {

// Reads the pattern one code point at a time and lays the instructions out in order. A group
// becomes a fork to the start of each sub-pattern, each but the last ending in a jump past the
// group.
class GlobPattern::Compiler {
 public:
  Compiler(GlobPattern& target, std::string_view pattern) : m_target(target), m_pattern(pattern) {}

  void compile() {
    while (m_pos < m_pattern.size()) {
      m_start = m_pos;
      char32_t c = read();
      switch (c) {
        case U'\\':
          if (m_pos >= m_pattern.size()) {
            fail("No character to escape");
          }
          // The escaped code point is taken literally, whatever it is: "\*" matches a star and
          // "\{" opens no group.
          emit({Op::character, read()});
          break;
        case U'[':
          compileSet();
          break;
        case U'{':
          if (m_inGroup) {
            fail("Cannot nest groups");
          }
          m_inGroup = true;
          // The fork goes out before its branches are known, and closeGroup completes it. "{a,b}"
          // is laid out as 0 fork, 1 a, 2 jump, 3 b, 4 match; the starts are 1 and 3, and the jump
          // goes to 4.
          m_fork = m_target.m_program.size();
          emit({Op::fork});
          m_groupStarts = {m_target.m_program.size()};
          m_groupJumps.clear();
          break;
        case U'}':
          if (m_inGroup) {
            closeGroup();
          } else {
            emit({Op::character, c});
          }
          break;
        case U',':
          if (m_inGroup) {
            m_groupJumps.push_back(m_target.m_program.size());
            emit({Op::jump});
            m_groupStarts.push_back(m_target.m_program.size());
          } else {
            emit({Op::character, c});
          }
          break;
        case U'*':
          // A star is a single byte in UTF-8, so a byte test and a step of one suffice. "***"
          // becomes a doubleStar followed by a star.
          if (m_pos < m_pattern.size() && m_pattern[m_pos] == '*') {
            ++m_pos;
            emit({Op::doubleStar});
          } else {
            emit({Op::star});
          }
          break;
        case U'?':
          emit({Op::anyButSeparator});
          break;
        default:
          emit({Op::character, c});
          break;
      }
    }
    if (m_inGroup) {
      // The message then reports the pattern's end, where the brace was expected.
      m_start = m_pattern.size();
      fail("Missing '}'");
    }
    // The match instruction has to come last: prepareMatching takes the last state as the
    // accepting one, and a star or group at the pattern's end needs an instruction after it to
    // lead to.
    emit({Op::match});
  }

 private:
  char32_t read() { return text::decodeNext(m_pattern, m_pos); }

  std::optional<char32_t> peek() const {
    if (m_pos >= m_pattern.size()) {
      return std::nullopt;
    }
    // Decoding moves the position it is given, so a copy keeps m_pos in place.
    std::size_t ahead = m_pos;
    return text::decodeNext(m_pattern, ahead);
  }

  void emit(Instruction instruction) { m_target.m_program.push_back(instruction); }

  [[noreturn]] void fail(std::string_view what) const {
    throw InvalidGlobPattern(std::string(what) + " near index " + std::to_string(m_start) +
                             " in glob pattern \"" + std::string(m_pattern) + "\"");
  }

  // Settles what was unknown while the group was open: its jumps lead to the next instruction to
  // be emitted, and its fork gets a slice of m_forkTargets, with the offset in argument and the
  // length in count. In "{a,}" the empty branch starts at that same end, so the group can match
  // nothing.
  void closeGroup() {
    std::size_t end = m_target.m_program.size();
    for (std::size_t jump : m_groupJumps) {
      m_target.m_program[jump].argument = end;
    }
    auto& fork = m_target.m_program[m_fork];
    fork.argument = m_target.m_forkTargets.size();
    fork.count = m_groupStarts.size();
    m_target.m_forkTargets.insert(m_target.m_forkTargets.end(), m_groupStarts.begin(),
                                  m_groupStarts.end());
    m_inGroup = false;
  }

  // After "[": members up to the closing "]". "!" first negates; a "-" right after "[" or "[!"
  // and a "^" right after "[" are members; "-" elsewhere makes a range of the character before
  // it and the one after it, or is a member when "]" follows.
  void compileSet() {
    CharacterSet set;
    // True while the newest member is a single character that a "-" can extend. It is false again
    // after a finished range, so "[a-c-e]" fails as an invalid range.
    bool rangeStartPossible = false;
    char32_t last = 0;
    if (peek() == U'^') {
      set.ranges.push_back({U'^', U'^'});
      read();
    } else {
      if (peek() == U'!') {
        set.negated = true;
        read();
      }
      if (peek() == U'-') {
        set.ranges.push_back({U'-', U'-'});
        read();
      }
    }
    bool closed = false;
    while (m_pos < m_pattern.size()) {
      m_start = m_pos;
      char32_t c = read();
      if (c == U']') {
        closed = true;
        break;
      }
      if (c == U'/') {
        fail("Explicit 'name separator' in class");
      }
      // Backslash, star and braces have no special meaning inside a set and land here as members.
      if (c != U'-') {
        set.ranges.push_back({c, c});
        rangeStartPossible = true;
        last = c;
        continue;
      }
      if (!rangeStartPossible) {
        fail("Invalid range");
      }
      if (m_pos >= m_pattern.size()) {
        // Leaves closed false, so "[a-" is reported as a missing bracket.
        break;
      }
      std::size_t rangeEndStart = m_pos;
      char32_t end = read();
      if (end == U']') {
        set.ranges.push_back({U'-', U'-'});
        closed = true;
        break;
      }
      if (end < last) {
        m_start = rangeEndStart;
        fail("Invalid range");
      }
      // The start is already stored as a range of one character, so moving its end is enough:
      // "[a-f]" holds a to a first, then a to f.
      set.ranges.back().last = end;
      rangeStartPossible = false;
    }
    if (!closed) {
      m_start = m_pos;
      fail("Missing ']'");
    }
    // "[]" and "[!]" end up here, because the first "]" closes the set even when it has no member.
    if (set.ranges.empty()) {
      fail("Empty class");
    }
    // The index is taken before the push, so it names the slot that the set is about to fill.
    emit({Op::set, 0, m_target.m_sets.size()});
    m_target.m_sets.push_back(std::move(set));
  }

  GlobPattern& m_target;
  std::string_view m_pattern;
  std::size_t m_pos = 0;
  // Byte index that fail reports, usually the start of the construct being read.
  std::size_t m_start = 0;
  bool m_inGroup = false;
  // Program index of the open group's fork. It and the two lists below mean something only while
  // m_inGroup is set.
  std::size_t m_fork = 0;
  std::vector<std::size_t> m_groupStarts;
  std::vector<std::size_t> m_groupJumps;
};

GlobPattern::GlobPattern(std::string_view pattern) : m_text(pattern) {
  Compiler(*this, pattern).compile();
  prepareMatching();
}

// Marks in closure, a row of m_words words, the states reachable from pc without reading a
// character. Forks and jumps are followed but not marked, so a set holds just states that read a
// character and the match state. The recursion ends because the steps it takes all lead forward in
// the program.
void GlobPattern::computeClosure(std::size_t pc, std::vector<bool>& visited,
                                 std::uint64_t* closure) const {
  if (visited[pc]) {
    return;
  }
  visited[pc] = true;
  const Instruction& instruction = m_program[pc];
  switch (instruction.op) {
    case Op::fork:
      for (std::size_t i = 0; i < instruction.count; ++i) {
        computeClosure(m_forkTargets[instruction.argument + i], visited, closure);
      }
      break;
    case Op::jump:
      computeClosure(instruction.argument, visited, closure);
      break;
    case Op::star:
    case Op::doubleStar:
      // Either read a character and stay, or take the empty run and go on.
      closure[pc / 64] |= std::uint64_t{1} << (pc % 64);
      computeClosure(pc + 1, visited, closure);
      break;
    default:
      closure[pc / 64] |= std::uint64_t{1} << (pc % 64);
      break;
  }
}

bool GlobPattern::inSet(const CharacterSet& set, char32_t c) const {
  bool found = false;
  for (const Range& range : set.ranges) {
    if (c >= range.first && c <= range.last) {
      found = true;
      break;
    }
  }
  // Passes a member of a plain set or a non-member of a negated one.
  return found != set.negated;
}

bool GlobPattern::accepts(std::size_t pc, char32_t c) const {
  const Instruction& instruction = m_program[pc];
  switch (instruction.op) {
    case Op::character:
      return c == instruction.character;
    case Op::anyButSeparator:
    case Op::star:
      return c != U'/';
    case Op::set:
      // A range such as "[+-9]" spans "/" and a negated set would let it in, so the separator is
      // ruled out first.
      return c != U'/' && inSet(m_sets[instruction.argument], c);
    case Op::doubleStar:
      return true;
    default:
      // The match state reads nothing either, so it drops out of the set when more text follows.
      return false;
  }
}

void GlobPattern::prepareMatching() {
  const std::size_t states = m_program.size();
  // Rounded up: 64 states fit in one word, 65 take two.
  m_words = (states + 63) / 64;
  m_matchState = states - 1;
  m_next.resize(states);
  m_closures.assign(states * m_words, 0);
  for (std::size_t pc = 0; pc < states; ++pc) {
    Op op = m_program[pc].op;
    // A star stays where it is after a character. Its closure also holds what follows it, which is
    // how its run can end.
    m_next[pc] = (op == Op::star || op == Op::doubleStar) ? pc : pc + 1;
    std::vector<bool> visited(states, false);
    computeClosure(pc, visited, &m_closures[pc * m_words]);
  }
  // One row per ASCII character with the mask of the states that accept it, so such a character
  // costs an AND per word instead of a test per state.
  m_asciiAccepting.assign(128 * m_words, 0);
  for (char32_t c = 0; c < 128; ++c) {
    for (std::size_t pc = 0; pc < states; ++pc) {
      if (accepts(pc, c)) {
        m_asciiAccepting[c * m_words + pc / 64] |= std::uint64_t{1} << (pc % 64);
      }
    }
  }
}

// Returns the set reached after text, or null once no state is left, when no further text can lead
// to a match. Both buffers hold m_words words and may be overwritten. With several words they swap
// roles at each character, so callers must use the returned pointer: after one character it is
// spare. Empty text leaves current as it was.
std::uint64_t* GlobPattern::read(std::uint64_t* current, std::uint64_t* spare,
                                 std::string_view text) const {
  // Every state is followed at once, so each character of the text costs the same however the
  // pattern could match: no backtracking.
  if (m_words == 1) {
    return readOneWord(current, text);
  }
  std::uint64_t* next = spare;
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t c = 0;
    const std::uint64_t* accepting = nullptr;
    if (auto byte = static_cast<unsigned char>(text[pos]); byte < 0x80) {
      c = byte;
      ++pos;
      accepting = &m_asciiAccepting[c * m_words];
    } else {
      // No table row exists here, so accepting stays null and the states are tested one by one
      // below.
      c = text::decodeNext(text, pos);
    }
    std::fill_n(next, m_words, 0);
    bool any = false;
    for (std::size_t word = 0; word < m_words; ++word) {
      std::uint64_t bits = current[word];
      if (accepting != nullptr) {
        bits &= accepting[word];
      }
      while (bits != 0) {
        std::size_t pc = word * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
        // Clears the lowest set bit, so each state in the word is visited once.
        bits &= bits - 1;
        if (accepting == nullptr && !accepts(pc, c)) {
          continue;
        }
        const std::uint64_t* closure = &m_closures[m_next[pc] * m_words];
        for (std::size_t i = 0; i < m_words; ++i) {
          next[i] |= closure[i];
        }
        any = true;
      }
    }
    if (!any) {
      return nullptr;
    }
    std::swap(current, next);
  }
  return current;
}

// read() for patterns of at most 64 states, the usual case: the sets stay in a register.
std::uint64_t* GlobPattern::readOneWord(std::uint64_t* current, std::string_view text) const {
  std::uint64_t states = *current;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::uint64_t bits = states;
    if (auto byte = static_cast<unsigned char>(text[pos]); byte < 0x80) {
      // With one word per row, the byte is itself the row index.
      bits &= m_asciiAccepting[byte];
      ++pos;
    } else {
      const char32_t c = text::decodeNext(text, pos);
      // Walks a copy, since bits loses the refused states during the loop.
      for (std::uint64_t rest = bits; rest != 0; rest &= rest - 1) {
        const auto pc = static_cast<std::size_t>(__builtin_ctzll(rest));
        if (!accepts(pc, c)) {
          bits &= ~(std::uint64_t{1} << pc);
        }
      }
    }
    std::uint64_t next = 0;
    for (; bits != 0; bits &= bits - 1) {
      next |= m_closures[m_next[static_cast<std::size_t>(__builtin_ctzll(bits))]];
    }
    if (next == 0) {
      return nullptr;
    }
    states = next;
  }
  *current = states;
  return current;
}

GlobPattern::Progress GlobPattern::begin() const {
  Progress progress;
  // The first row is the closure of instruction 0, the set before any text is read.
  progress.m_states.assign(m_closures.begin(),
                           m_closures.begin() + static_cast<std::ptrdiff_t>(m_words));
  return progress;
}

// Works on a copy, so one progress can serve all the names in a directory. Reading "src" and then
// "/" gives the same set as reading "src/" at once, as long as no cut splits a UTF-8 sequence.
GlobPattern::Progress GlobPattern::advance(const Progress& progress, std::string_view text) const {
  Progress after;
  if (progress.m_dead) {
    after.m_dead = true;
    return after;
  }
  // The first half holds the current set, the second half is the spare that read needs.
  std::vector<std::uint64_t> sets(2 * m_words);
  std::copy(progress.m_states.begin(), progress.m_states.end(), sets.begin());
  const std::uint64_t* states = read(sets.data(), sets.data() + m_words, text);
  if (states == nullptr) {
    after.m_dead = true;
    return after;
  }
  after.m_states.assign(states, states + m_words);
  return after;
}

bool GlobPattern::matchesFrom(const Progress& progress, std::string_view rest) const {
  // The dead flag is tested first because a dead progress holds no states for finish to copy.
  return !progress.m_dead && finish(progress.m_states.data(), rest);
}

bool GlobPattern::matches(std::string_view path) const { return finish(m_closures.data(), path); }

bool GlobPattern::finish(const std::uint64_t* start, std::string_view rest) const {
  // Up to 256 states, both sets fit in the local array and need no heap allocation.
  constexpr std::size_t kInlineWords = 4;
  std::uint64_t inlineSets[2 * kInlineWords] = {};
  std::vector<std::uint64_t> heapSets;
  std::uint64_t* current = inlineSets;
  if (m_words > kInlineWords) {
    heapSets.assign(2 * m_words, 0);
    current = heapSets.data();
  }
  std::copy_n(start, m_words, current);
  const std::uint64_t* states = read(current, current + m_words, rest);
  // Surviving states are not enough; the match state must be among them when the text ends. For
  // "a*b" it is there after "ab", but after "abc" only the star and the b are left.
  return states != nullptr && (states[m_matchState / 64] >> (m_matchState % 64) & 1u) != 0;
}

}  // namespace ostrevane::cli::files

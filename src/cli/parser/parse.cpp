/*
 * Turns a list of words into a chain of command invocations, then checks each invocation against
 * its command. WordStream opens argument files only when their word is reached, so the parser's
 * state at that moment decides whether "@name" is a file or plain text. Parser files options and
 * arguments under the current invocation until the words end or a problem is recorded. finalise
 * raises recorded problems later; it ignores helpRequested, so processEagerOptions has to run
 * first if help is to win over a usage error.
 */
#include "cli/parser/parse.hpp"

namespace ostrevane::cli::parser {

namespace {

bool startsWith(const std::string& word, std::string_view prefix) {
  // A word shorter than the prefix simply compares unequal; position 0 is valid even for an empty
  // word.
  return word.compare(0, prefix.size(), prefix) == 0;
}

// The words of the command line with argument files expanded as they are reached.
class WordStream {
 public:
  WordStream(const std::vector<std::string>& words, const ParseSettings& settings)
      : m_settings(&settings) {
    m_frames.push_back({words, 0, false});
  }

  // The next word, or null at the end. Throws ArgumentFileError.
  const std::string* peek() {
    // Loops because opening a file yields no word by itself: the file may be empty or begin with
    // another "@name". The returned pointer refers into a frame that a later call may pop.
    for (;;) {
      while (!m_frames.empty() && m_frames.back().next == m_frames.back().words.size()) {
        m_frames.pop_back();
      }
      if (m_frames.empty()) {
        return nullptr;
      }
      Frame& top = m_frames.back();
      std::string& word = top.words[top.next];
      if (top.checked || m_afterSeparator || !m_settings->argumentFile || !startsWith(word, "@")) {
        top.checked = true;
        return &word;
      }
      if (startsWith(word, "@@")) {
        // This edits the stored word, so checked must be set: a second peek would otherwise see
        // "@x" in place of "@@x" and open a file x.
        word.erase(0, 1);
        top.checked = true;
        return &word;
      }
      std::string name = word.substr(1);
      // The command line itself is frame 0; every open file adds one.
      if (m_frames.size() > m_settings->maxArgumentFileDepth) {
        throw ArgumentFileError(name + ": argument files nested more than " +
                                std::to_string(m_settings->maxArgumentFileDepth) + " levels deep");
      }
      // Unlike the depth, this count does not fall when a file ends, so files named side by side
      // add up.
      if (m_filesRead == m_settings->maxArgumentFiles) {
        throw ArgumentFileError(name + ": more than " +
                                std::to_string(m_settings->maxArgumentFiles) + " argument files");
      }
      ++m_filesRead;
      std::vector<std::string> inserted = m_settings->argumentFile(name);
      // Must precede push_back, which may reallocate m_frames and leave top dangling. Without the
      // step, the same "@name" would be opened again once the file's words ran out.
      ++top.next;
      m_frames.push_back({std::move(inserted), 0, false});
    }
  }

  // Needs a preceding peek that returned a word, since peek pops the finished frames. The flag is
  // cleared because it describes the word at next, which has just changed.
  void take() {
    Frame& top = m_frames.back();
    ++top.next;
    top.checked = false;
  }

  // Has to be called before the next peek, which could otherwise open a file named by the word
  // right after "--".
  void endOptions() { m_afterSeparator = true; }

 private:
  struct Frame {
    std::vector<std::string> words;
    std::size_t next;
    bool checked;  // words[next] needs no further expansion
  };

  const ParseSettings* m_settings;
  std::vector<Frame> m_frames;
  std::size_t m_filesRead = 0;
  bool m_afterSeparator = false;
};

class Parser {
 public:
  Parser(Command& root, const std::vector<std::string>& words, const ParseSettings& settings)
      : m_stream(words, settings) {
    Invocation first;
    first.command = &root;
    first.path = {root.name()};
    m_result.chain.push_back(std::move(first));
  }

  // Moves the result out, so a Parser serves for one run. A file error can surface in the middle
  // of an option's values; that option is then missing from given.
  ParseResult run() {
    try {
      consume();
    } catch (const ArgumentFileError& error) {
      record({Problem::Kind::ArgumentFile, {}, error.what()});
    }
    return std::move(m_result);
  }

 private:
  Invocation& current() { return m_result.chain[m_current]; }

  void record(Problem problem) { current().recorded = std::move(problem); }

  // The subcommand that `word` starts at this point, if any.
  std::optional<std::size_t> subcommandParent(const std::string& word) {
    // The current command is tried first, so its own subcommand hides a sibling of the same name.
    // Callers get an index because references into the chain do not survive its growth.
    if (current().command->findSubcommand(word) != nullptr) {
      return m_current;
    }
    if (m_multiParent && *m_multiParent != m_current &&
        m_result.chain[*m_multiParent].command->findSubcommand(word) != nullptr) {
      return m_multiParent;
    }
    return std::nullopt;
  }

  void startSubcommand(std::size_t parentIndex, const std::string& word) {
    Invocation& parent = m_result.chain[parentIndex];
    parent.hasSubcommand = true;
    Invocation child;
    child.command = parent.command->findSubcommand(word);
    child.path = parent.path;
    child.path.push_back(word);
    // A child that allows only one subcommand leaves m_multiParent alone, so the outer parent
    // stays reachable from deeper levels. If chain[1] allows several and chain[2] is its child, a
    // sibling's name met there starts chain[3], with the path of chain[1] plus that name.
    if (parent.command->allowMultipleSubcommands()) {
      m_multiParent = parentIndex;
    }
    m_result.chain.push_back(std::move(child));
    m_current = m_result.chain.size() - 1;
  }

  void consume() {
    bool afterSeparator = false;
    while (const std::string* next = m_stream.peek()) {
      // Copied because readOption peeks further, which can destroy the frame holding the original.
      const std::string word = *next;
      m_stream.take();
      if (!afterSeparator) {
        if (word == "--") {
          m_stream.endOptions();
          afterSeparator = true;
          continue;
        }
        if (word.size() > 1 && word[0] == '-') {
          if (!readOption(word)) {
            return;
          }
          continue;
        }
        // Subcommand names win over positional arguments, even where the command accepts both.
        if (auto parent = subcommandParent(word)) {
          startSubcommand(*parent, word);
          continue;
        }
      }
      if (current().command->arguments() != nullptr) {
        current().arguments.push_back(word);
        continue;
      }
      bool namesCommand = !afterSeparator && !current().command->subcommands().empty();
      record({namesCommand ? Problem::Kind::NoSuchSubcommand : Problem::Kind::UnexpectedArgument,
              word,
              {}});
      return;
    }
  }

  // A word that is never taken as the value of a one-value option.
  static bool looksLikeOption(const std::string& word) {
    // Other words with a single dash pass, so a one-value option can take "-5" as its value.
    return startsWith(word, "--") || word == Command::kShortHelpName;
  }

  // A word that ends an optional value or a list of values.
  bool endsValues(const std::string& word) {
    // Stricter than looksLikeOption: "-5", and even "-" alone, ends the list. Such a word, or one
    // equal to a subcommand name, can still be given as "--name=value".
    return startsWith(word, "-") || subcommandParent(word).has_value();
  }

  // Reads one option word (and its values); false after recording a problem.
  bool readOption(const std::string& word) {
    std::string name = word;
    std::optional<std::string> attached;
    if (startsWith(word, "--")) {
      // Only the first "=" splits: "--a=b=c" gives the name "--a" and the value "b=c". "--a="
      // attaches an empty value, which differs from attaching none. Words with a single dash are
      // not split.
      if (auto equals = word.find('='); equals != std::string::npos) {
        name = word.substr(0, equals);
        attached = word.substr(equals + 1);
      }
    }
    if (name == Command::kShortHelpName || name == Command::kLongHelpName) {
      if (attached) {
        record({Problem::Kind::UnexpectedValue, name, {}});
        return false;
      }
      // Parsing goes on, so a problem may still be recorded beside the help request.
      current().helpRequested = true;
      return true;
    }
    const OptionBase* option = current().command->findOption(name);
    if (option == nullptr) {
      // Only the name: an attached value may be a secret.
      record({Problem::Kind::NoSuchOption, name, {}});
      return false;
    }
    Occurrence occurrence;
    switch (option->spec().arity) {
      case Arity::Flag:
        if (attached) {
          record({Problem::Kind::UnexpectedValue, name, {}});
          return false;
        }
        break;
      case Arity::OneValue:
        if (attached) {
          occurrence.values.push_back(*attached);
        } else {
          const std::string* value = m_stream.peek();
          if (value == nullptr || looksLikeOption(*value)) {
            record({Problem::Kind::MissingValue, name, {}});
            return false;
          }
          occurrence.values.push_back(*value);
          m_stream.take();
        }
        break;
      case Arity::OptionalValue:
        if (attached) {
          // A word that ends the values is only peeked, so consume reads it next. The occurrence
          // then has no values, which still shows that the option was given.
          occurrence.values.push_back(*attached);
        } else if (const std::string* value = m_stream.peek();
                   value != nullptr && !endsValues(*value)) {
          occurrence.values.push_back(*value);
          m_stream.take();
        }
        break;
      case Arity::Values:
        if (attached) {
          occurrence.values.push_back(*attached);
        } else {
          while (const std::string* value = m_stream.peek()) {
            if (endsValues(*value)) {
              break;
            }
            occurrence.values.push_back(*value);
            m_stream.take();
          }
        }
        // An attached value counts as one and no more are read after it, so with minValues 2
        // "--name=a" is reported as a missing value.
        if (occurrence.values.size() < option->spec().minValues) {
          record({Problem::Kind::MissingValue, name, {}});
          return false;
        }
        break;
    }
    current().given.emplace_back(option, std::move(occurrence));
    return true;
  }

  WordStream m_stream;
  ParseResult m_result;
  std::size_t m_current = 0;
  std::optional<std::size_t> m_multiParent;
};

}  // namespace

ParseResult parse(Command& root, const std::vector<std::string>& words,
                  const ParseSettings& settings) {
  return Parser(root, words, settings).run();
}

void processEagerOptions(const ParseResult& result) {
  // The root comes first, so its help request wins over a subcommand's. The exception keeps a
  // pointer to the command, which must therefore outlive it.
  for (const Invocation& invocation : result.chain) {
    if (invocation.helpRequested) {
      throw HelpRequest(*invocation.command, invocation.path);
    }
  }
}

void finalise(const Invocation& invocation, CallContext& call) {
  Command& command = *invocation.command;
  command.bindCall(call);
  // A recorded problem is thrown alone: parsing stopped there, so settling the rest could report
  // options as missing that were merely never read.
  if (invocation.recorded) {
    throw UsageError(command, invocation.path, {*invocation.recorded});
  }
  if (!command.subcommands().empty() && !invocation.hasSubcommand) {
    throw MissingSubcommand(command, invocation.path);
  }
  std::vector<Problem> problems;
  for (OptionBase* option : command.options()) {
    std::vector<const Occurrence*> given;
    // Matches by pointer and keeps command-line order. An option that was not given is settled
    // too, with an empty list.
    for (const auto& [owner, occurrence] : invocation.given) {
      if (owner == option) {
        given.push_back(&occurrence);
      }
    }
    option->settle(given, call, problems);
  }
  if (Arguments* arguments = command.arguments()) {
    arguments->settle(invocation.arguments, problems);
  }
  if (!problems.empty()) {
    throw UsageError(command, invocation.path, std::move(problems));
  }
}

}  // namespace ostrevane::cli::parser

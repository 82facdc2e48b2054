#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cli/parser/call_context.hpp"
#include "cli/parser/parser_error.hpp"

namespace ostrevane::cli::parser {

class Command;

// How many words an option takes per occurrence.
//
// OneValue: "--name=v" or "--name v". The next word is the value even when it begins
//   with a single "-" (so "--value -1.5" works); a word beginning with "--" (the
//   separator included) or "-h" is not taken, the value is then missing. Such a value
//   can still be given attached: "--text=--x".
// OptionalValue: "--name=v", or "--name v" when the next word neither begins with "-"
//   nor names a subcommand of the command; otherwise the option has no value.
// Values: "--name a b c": the following words up to the first word that begins with "-"
//   or names a subcommand (of the command, or a sibling where several may follow);
//   "--name=a" gives the one-value list [a].
enum class Arity { Flag, OneValue, OptionalValue, Values };

// The shape of one option: what the parser needs to read it and render its help.
struct OptionSpec {
  std::vector<std::string> names;  // e.g. {"--org"}; the longest one names it in messages
  std::string metavar;             // the value placeholder in the help
  std::string help;
  Arity arity = Arity::OneValue;
  std::size_t minValues = 1;  // Values only: 0 or 1
  bool hidden = false;        // not listed in the help

  const std::string& longestName() const;
};

// One occurrence of an option on the command line with the words given to it.
struct Occurrence {
  std::vector<std::string> values;
};

// An option bound to its command. Registers itself with the command on construction,
// so options are listed (help, command events) in declaration order. Not movable.
class OptionBase {
 public:
  OptionBase(Command& owner, OptionSpec spec);
  virtual ~OptionBase() = default;
  OptionBase(const OptionBase&) = delete;
  OptionBase& operator=(const OptionBase&) = delete;

  const OptionSpec& spec() const { return m_spec; }

  // Settles the value from the occurrences of one invocation, in command-line order.
  // Usage problems are appended to `problems`; any other error (a default that cannot
  // be computed) propagates.
  virtual void settle(const std::vector<const Occurrence*>& given, CallContext& call,
                      std::vector<Problem>& problems) = 0;
  // Text form of the current value, as command events show it ("null" when absent).
  virtual std::string valueText() const = 0;

 private:
  OptionSpec m_spec;
};

template <class V>
struct OptionDefinition {
  OptionSpec spec;
  // The settled value, or nothing after appending problems.
  std::function<std::optional<V>(const std::vector<const Occurrence*>&, CallContext&,
                                 std::vector<Problem>&)>
      settle;
  std::function<std::string(const V&)> show;
};

// A typed option; `value()` gives the value of the latest settling.
template <class V>
class Option final : public OptionBase {
 public:
  Option(Command& owner, OptionDefinition<V> definition)
      : OptionBase(owner, std::move(definition.spec)),
        m_settle(std::move(definition.settle)),
        m_show(std::move(definition.show)) {}

  // Throws std::logic_error when the option has not been settled (successfully).
  const V& value() const {
    if (!m_value) {
      throw std::logic_error("option " + spec().longestName() + " read before it was settled");
    }
    return *m_value;
  }
  const V& operator*() const { return value(); }
  const V* operator->() const { return &value(); }

  void settle(const std::vector<const Occurrence*>& given, CallContext& call,
              std::vector<Problem>& problems) override {
    m_value.reset();
    m_value = m_settle(given, call, problems);
  }

  std::string valueText() const override { return m_value ? m_show(*m_value) : "null"; }

 private:
  std::function<std::optional<V>(const std::vector<const Occurrence*>&, CallContext&,
                                 std::vector<Problem>&)>
      m_settle;
  std::function<std::string(const V&)> m_show;
  std::optional<V> m_value;
};

}  // namespace ostrevane::cli::parser

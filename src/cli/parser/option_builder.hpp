#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cli/parser/option.hpp"
#include "text/ascii.hpp"

namespace ostrevane::cli::parser {

template <class T>
using Converter = std::function<T(const std::string&)>;
template <class T>
using Show = std::function<std::string(const T&)>;

std::string showText(const std::string& text);

// "invalid choice: <value>. (choose from a, b, c)"
std::string invalidChoiceMessage(const std::string& value, const std::vector<std::string>& names);

// Builds the definition of one option step by step: name, help, conversion, then one of
// the closing calls (optional, required, defaultValue, ..., values) gives the definition.
// A converter reports a bad value by throwing any std::exception; its what() becomes the
// message of the invalid-value usage error.
template <class T>
class OptionBuilder {
 public:
  OptionBuilder(OptionSpec spec, Converter<T> convert, Show<T> show)
      : m_spec(std::move(spec)), m_convert(std::move(convert)), m_show(std::move(show)) {}

  OptionBuilder help(std::string text) && {
    m_spec.help = std::move(text);
    return std::move(*this);
  }
  OptionBuilder metavar(std::string text) && {
    m_spec.metavar = std::move(text);
    return std::move(*this);
  }
  OptionBuilder hidden() && {
    m_spec.hidden = true;
    return std::move(*this);
  }

  // Converts the value further; the placeholder becomes `metavar`.
  template <class U>
  OptionBuilder<U> convert(std::function<U(T)> next, Show<U> show,
                           std::string metavar = "value") && {
    OptionSpec spec = std::move(m_spec);
    spec.metavar = std::move(metavar);
    Converter<T> first = std::move(m_convert);
    Converter<U> both = [first = std::move(first), next = std::move(next)](
                            const std::string& word) { return next(first(word)); };
    return OptionBuilder<U>(std::move(spec), std::move(both), std::move(show));
  }

  // Absent when not given.
  OptionDefinition<std::optional<T>> optional() && {
    return std::move(*this).optionalDefaultedBy([](CallContext&) { return std::optional<T>(); });
  }

  // Missing-option usage error when not given.
  OptionDefinition<T> required() && {
    return std::move(*this).requiredDefaultedBy([](CallContext&) { return std::optional<T>(); });
  }

  OptionDefinition<T> defaultValue(T value) && {
    return std::move(*this).requiredDefaultedBy(
        [value = std::move(value)](CallContext&) { return std::optional<T>(value); });
  }

  // When not given, the value `compute` gives at settling time; missing-option usage
  // error when it gives nothing. Errors of `compute` propagate.
  OptionDefinition<T> requiredDefaultedBy(
      std::function<std::optional<T>(CallContext&)> compute) && {
    OptionSpec spec = std::move(m_spec);
    const std::string name = spec.longestName();
    auto settle = [convert = std::move(m_convert), compute = std::move(compute), name](
                      const std::vector<const Occurrence*>& given, CallContext& call,
                      std::vector<Problem>& problems) -> std::optional<T> {
      if (!given.empty()) {
        return convertAll(convert, name, given, problems);
      }
      std::optional<T> value = compute(call);
      if (!value) {
        problems.push_back({Problem::Kind::MissingOption, name, {}});
      }
      return value;
    };
    return {std::move(spec), std::move(settle), std::move(m_show)};
  }

  // When not given, whatever `compute` gives at settling time, absent included.
  OptionDefinition<std::optional<T>> optionalDefaultedBy(
      std::function<std::optional<T>(CallContext&)> compute) && {
    OptionSpec spec = std::move(m_spec);
    const std::string name = spec.longestName();
    auto settle = [convert = std::move(m_convert), compute = std::move(compute), name](
                      const std::vector<const Occurrence*>& given, CallContext& call,
                      std::vector<Problem>& problems) -> std::optional<std::optional<T>> {
      if (!given.empty()) {
        std::optional<T> value = convertAll(convert, name, given, problems);
        if (!value) {
          return std::nullopt;
        }
        return std::optional<std::optional<T>>(std::move(value));
      }
      return std::optional<std::optional<T>>(compute(call));
    };
    Show<std::optional<T>> show = [inner = std::move(m_show)](const std::optional<T>& value) {
      return value ? inner(*value) : std::string("null");
    };
    return {std::move(spec), std::move(settle), std::move(show)};
  }

  // A value that may be left out ("--name", "--name=v", "--name v"); not given or given
  // without a value, the option's value is `whenAbsent()` at settling time.
  OptionDefinition<T> optionalValue(std::function<T(CallContext&)> whenAbsent) && {
    OptionSpec spec = std::move(m_spec);
    spec.arity = Arity::OptionalValue;
    const std::string name = spec.longestName();
    auto settle = [convert = std::move(m_convert), whenAbsent = std::move(whenAbsent), name](
                      const std::vector<const Occurrence*>& given, CallContext& call,
                      std::vector<Problem>& problems) -> std::optional<T> {
      std::optional<T> value;
      bool failed = false;
      for (const Occurrence* occurrence : given) {
        value.reset();
        if (occurrence->values.empty()) {
          value = whenAbsent(call);
        } else {
          value = convertOne(convert, name, occurrence->values.front(), problems);
          failed = failed || !value;
        }
      }
      if (failed) {
        return std::nullopt;
      }
      if (given.empty()) {
        value = whenAbsent(call);
      }
      return value;
    };
    return {std::move(spec), std::move(settle), std::move(m_show)};
  }

  // A list of values per occurrence (at least `minValues`, 0 or 1); the list of the last
  // occurrence wins; `defaults` when not given. Every given value is converted.
  OptionDefinition<std::vector<T>> values(std::size_t minValues, std::vector<T> defaults) && {
    OptionSpec spec = std::move(m_spec);
    spec.arity = Arity::Values;
    spec.minValues = minValues;
    const std::string name = spec.longestName();
    auto settle = [convert = std::move(m_convert), defaults = std::move(defaults), name](
                      const std::vector<const Occurrence*>& given, CallContext&,
                      std::vector<Problem>& problems) -> std::optional<std::vector<T>> {
      if (given.empty()) {
        return defaults;
      }
      std::vector<T> last;
      bool failed = false;
      for (const Occurrence* occurrence : given) {
        last.clear();
        for (const std::string& word : occurrence->values) {
          std::optional<T> value = convertOne(convert, name, word, problems);
          if (value) {
            last.push_back(std::move(*value));
          } else {
            failed = true;
          }
        }
      }
      if (failed) {
        return std::nullopt;
      }
      return last;
    };
    Show<std::vector<T>> show = [inner = std::move(m_show)](const std::vector<T>& list) {
      std::string text = "[";
      for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) {
          text += ", ";
        }
        text += inner(list[i]);
      }
      return text + "]";
    };
    return {std::move(spec), std::move(settle), std::move(show)};
  }

 private:
  static std::optional<T> convertOne(const Converter<T>& convert, const std::string& name,
                                     const std::string& word, std::vector<Problem>& problems) {
    try {
      return convert(word);
    } catch (const std::exception& error) {
      problems.push_back({Problem::Kind::InvalidValue, name, error.what()});
      return std::nullopt;
    }
  }

  // Converts the value of every occurrence (each one is checked) and returns the last.
  static std::optional<T> convertAll(const Converter<T>& convert, const std::string& name,
                                     const std::vector<const Occurrence*>& given,
                                     std::vector<Problem>& problems) {
    std::optional<T> last;
    bool failed = false;
    for (const Occurrence* occurrence : given) {
      last = convertOne(convert, name, occurrence->values.front(), problems);
      failed = failed || !last;
    }
    if (failed) {
      return std::nullopt;
    }
    return last;
  }

  OptionSpec m_spec;
  Converter<T> m_convert;
  Show<T> m_show;
};

// A text option ("--name"), one value per occurrence, placeholder "text".
OptionBuilder<std::string> textOption(std::string name);

// An option whose words are converted by `convert`; placeholder "value".
template <class T>
OptionBuilder<T> valueOption(std::string name, Converter<T> convert, Show<T> show) {
  OptionSpec spec;
  spec.names = {std::move(name)};
  spec.metavar = "value";
  return OptionBuilder<T>(std::move(spec), std::move(convert), std::move(show));
}

// An option whose value is one of `choices` (name, value), placeholder "(a|b|c)". The
// names are compared exactly, or ASCII-case-insensitively when `ignoreCase` (the names
// are ASCII, so no other letter can lower-case onto one of theirs).
template <class T>
OptionBuilder<T> choiceOption(std::string name, std::vector<std::pair<std::string, T>> choices,
                              Show<T> show, bool ignoreCase = false) {
  OptionSpec spec;
  spec.names = {std::move(name)};
  std::vector<std::string> names;
  for (const auto& choice : choices) {
    names.push_back(choice.first);
  }
  spec.metavar = "(";
  for (std::size_t i = 0; i < names.size(); ++i) {
    spec.metavar += (i > 0 ? "|" : "") + names[i];
  }
  spec.metavar += ")";
  Converter<T> convert = [choices = std::move(choices), names,
                          ignoreCase](const std::string& word) -> T {
    const std::string wanted = ignoreCase ? text::asciiLower(word) : word;
    for (const auto& choice : choices) {
      if ((ignoreCase ? text::asciiLower(choice.first) : choice.first) == wanted) {
        return choice.second;
      }
    }
    throw std::invalid_argument(invalidChoiceMessage(word, names));
  };
  return OptionBuilder<T>(std::move(spec), std::move(convert), std::move(show));
}

// A flag: no value; true when given.
OptionDefinition<bool> flag(std::string name, std::string help);

}  // namespace ostrevane::cli::parser

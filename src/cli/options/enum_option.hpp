#pragma once

#include <string>
#include <utility>
#include <vector>

#include "cli/parser/option_builder.hpp"
#include "data/enum_names.hpp"

namespace ostrevane::cli::options {

// An option whose value is one of the constant names of E, compared exactly; the placeholder
// lists them in declaration order, "(note|tip|...)", and command events show the name.
template <class E>
parser::OptionBuilder<E> enumOption(std::string name) {
  std::vector<std::pair<std::string, E>> choices;
  for (E value : data::enumValues<E>()) {
    choices.emplace_back(std::string(data::nameOf(value)), value);
  }
  return parser::choiceOption<E>(std::move(name), std::move(choices),
                                 [](const E& value) { return std::string(data::nameOf(value)); });
}

}  // namespace ostrevane::cli::options

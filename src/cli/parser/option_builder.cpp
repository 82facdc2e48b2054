/*
 * Supplies the non-template parts of option building: a text option is still a builder that needs
 * a closing call, while a flag comes back as a finished definition.
 */
#include "cli/parser/option_builder.hpp"

namespace ostrevane::cli::parser {

std::string showText(const std::string& text) { return text; }

std::string invalidChoiceMessage(const std::string& value, const std::vector<std::string>& names) {
  std::string message = "invalid choice: " + value + ". (choose from ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    message += (i > 0 ? ", " : "") + names[i];
  }
  return message + ")";
}

OptionBuilder<std::string> textOption(std::string name) {
  OptionSpec spec;
  spec.names = {std::move(name)};
  spec.metavar = "text";
  return OptionBuilder<std::string>(
      std::move(spec), [](const std::string& word) { return word; }, showText);
}

OptionDefinition<bool> flag(std::string name, std::string help) {
  OptionSpec spec;
  spec.names = {std::move(name)};
  spec.help = std::move(help);
  spec.arity = Arity::Flag;
  // Only the number of occurrences counts: none gives false, one or more give true. The result is
  // never empty and no problem is added, so repeating a flag is harmless.
  auto settle = [](const std::vector<const Occurrence*>& given, CallContext&,
                   std::vector<Problem>&) -> std::optional<bool> { return !given.empty(); };
  auto show = [](const bool& value) { return std::string(value ? "true" : "false"); };
  return {std::move(spec), std::move(settle), std::move(show)};
}

}  // namespace ostrevane::cli::parser

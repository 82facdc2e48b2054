#include "cli/templates/eval.hpp"

#include <charconv>
#include <memory>
#include <stdexcept>

#include "port/ostrevane_randoms.hpp"
#include "text/error_kinds.hpp"
#include "text/whitespace.hpp"

namespace ostrevane::cli::templates {

namespace {

// An optional sign and ASCII digits within the signed 32-bit range.
std::optional<int> parseInt32(std::string_view text) {
  // from_chars takes a minus sign but no plus, so the plus is removed here. A second sign is
  // refused, as "+-5" would otherwise read as -5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
      return std::nullopt;
    }
  }
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Comparing the end pointer rejects trailing text: "12x" stops after two characters and gives no
  // value.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

TemplateValue RandomString::apply(const HelperCall& call) {
  int length = 10;
  if (!call.context.isNull()) {
    // The default covers text that is no integer and text outside the int range: "abc" and
    // "99999999999" both give 10, while "5000" parses and is refused below.
    length = parseInt32(call.context.toText()).value_or(10);
  }
  if (length > kMaxRandomLength) {
    throw InvalidArgument("random: a length of " + std::to_string(length) +
                          " is above the limit of " + std::to_string(kMaxRandomLength));
  }
  return TemplateValue(m_infrastructure->getRandoms().nextString(length, kAlphabet));
}

TemplateEngine& registerHelpersFor(TemplateEngine& engine, run::Infrastructure& infrastructure) {
  std::vector<std::shared_ptr<Fn>> helpers = {std::make_shared<RandomString>(infrastructure)};
  for (auto& helper : helpers) {
    // The closure holds its own shared pointer, so the helper outlives the local vector for as
    // long as the engine keeps the closure.
    engine.registerHelper(helper->name(),
                          [helper](const HelperCall& call) { return helper->apply(call); });
  }
  engine.registerHelper("helperMissing", [](const HelperCall& call) -> TemplateValue {
    throw InvalidArgument("Missing key " + std::string(call.block) + ".");
  });
  return engine;
}

std::string eval(run::Infrastructure& infrastructure, std::string_view templateText,
                 const TemplateValue::Object& variables, const EvalLimits& limits) {
  // In the words of the option, as for a value given on the command line.
  const std::string option = limits.option.empty() ? "the template" : std::string(limits.option);
  const auto tooLong = [&](std::string_view what, std::size_t length, std::size_t limit) {
    return TemplateEvaluationError(std::string(what) + " of " + option +
                                   " too long: " + std::to_string(length) + " bytes (limit " +
                                   std::to_string(limit) + ")");
  };
  // Compiling costs time and memory in proportion to the text, a few hundred bytes of tree for
  // each tag, before a single step is rendered: the length of the text is what bounds it.
  // Counting the tree's nodes against the steps would not do, as a million nodes take most of
  // a gigabyte. Within the bound the tree stays under some tens of thousands of nodes.
  if (templateText.size() > limits.maxTemplateLength) {
    throw tooLong("Template", templateText.size(), limits.maxTemplateLength);
  }
  // White space around the value is trimmed away, so rendering may pass the value's limit; at
  // twice the limit it stops, however long the output would grow.
  const std::size_t maxOutput = limits.maxLength > SIZE_MAX / 2 ? SIZE_MAX : 2 * limits.maxLength;
  std::string rendered;
  try {
    TemplateValue::Object model;
    for (const auto& entry : variables) {
      if (entry.first != "env") {
        model.push_back(entry);
      }
    }
    // The process variables of this moment: the run's snapshot, as nothing changes them.
    TemplateValue::Object environment;
    for (const auto& [name, value] : infrastructure.getEnvironment().entries()) {
      environment.emplace_back(name, TemplateValue(value));
    }
    model.emplace_back("env", TemplateValue(std::move(environment)));

    TemplateEngine engine;
    registerHelpersFor(engine, infrastructure);
    rendered = engine.compileInline(templateText)
                   .apply(TemplateValue(std::move(model)),
                          RenderLimits{.maxOutput = maxOutput, .maxSteps = limits.maxSteps});
  } catch (const TemplateLimitError& error) {
    if (error.bound() == TemplateLimitError::Bound::output) {
      throw tooLong("Value", error.reached(), limits.maxLength);
    }
    throw TemplateEvaluationError("Template of " + option + " needs too many steps (limit " +
                                  std::to_string(limits.maxSteps) + ")");
  } catch (const std::exception& error) {
    throw TemplateEvaluationError(error.what());
  }
  const std::string_view value = text::trim(rendered);
  if (value.size() > limits.maxLength) {
    throw tooLong("Value", value.size(), limits.maxLength);
  }
  return std::string(value);
}

}  // namespace ostrevane::cli::templates

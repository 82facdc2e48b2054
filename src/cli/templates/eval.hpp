#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/run/infrastructure.hpp"
#include "cli/templates/template_engine.hpp"

namespace ostrevane::cli::templates {

// The failure of eval: the template did not compile or could not be applied.
class TemplateEvaluationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A template helper that knows the name it is registered under.
class Fn {
 public:
  explicit Fn(std::string name) : m_name(std::move(name)) {}
  virtual ~Fn() = default;
  const std::string& name() const { return m_name; }
  virtual TemplateValue apply(const HelperCall& call) = 0;

 private:
  std::string m_name;
};

// "random": letters and digits from the run's random source, 10 of them unless the call's
// context (its first parameter) reads as a decimal integer: then that many; none for 0 or
// less. A length above kMaxRandomLength fails.
class RandomString final : public Fn {
 public:
  static constexpr int kMaxRandomLength = 4096;
  // a-z, A-Z, 0-9.
  static constexpr std::u32string_view kAlphabet =
      U"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

  explicit RandomString(run::Infrastructure& infrastructure)
      : Fn("random"), m_infrastructure(&infrastructure) {}
  TemplateValue apply(const HelperCall& call) override;

 private:
  run::Infrastructure* m_infrastructure;
};

// Registers every helper (RandomString as "random") and the missing-value handler as
// "helperMissing", which fails with "Missing key <tag>.". Returns `engine`.
TemplateEngine& registerHelpersFor(TemplateEngine& engine, run::Infrastructure& infrastructure);

// The bounds of one evaluation, and the option whose value it makes, for the messages.
struct EvalLimits {
  // As long as the longest identity value: any sensible template is far shorter.
  static constexpr std::size_t kDefaultMaxTemplateLength = 64 * 1024;

  // The option's name as the command line writes it, e.g. "--module".
  std::string_view option;
  // The most bytes that the value, the rendered text once trimmed, may hold. Rendering stops
  // at twice as many.
  std::size_t maxLength = SIZE_MAX;
  // The most bytes of the template's text; a longer one is not compiled.
  std::size_t maxTemplateLength = kDefaultMaxTemplateLength;
  std::size_t maxSteps = RenderLimits::kDefaultMaxSteps;
};

// Evaluates an option-value template over the model {"env": the process variables, names
// exactly as written} plus `variables` (already plain values; "env" wins a shared name),
// with a new engine each time, and trims the result. Throws TemplateEvaluationError with
// the underlying failure's message, or with one naming the option: "Template of --module too
// long: <n> bytes (limit <max>)" for text over `limits.maxTemplateLength`; "Template of
// --module needs too many steps (limit <max>)" as soon as the steps pass `limits.maxSteps`;
// "Value of --module too long: <n> bytes (limit <max>)" for a trimmed value over
// `limits.maxLength`, or as soon as the rendered text passes twice that (n being then the
// length reached when rendering stopped).
std::string eval(run::Infrastructure& infrastructure, std::string_view templateText,
                 const TemplateValue::Object& variables = {}, const EvalLimits& limits = {});

}  // namespace ostrevane::cli::templates

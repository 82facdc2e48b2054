#include "cli/inline/metric_value.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "text/error_kinds.hpp"
#include "util/double_text.hpp"

namespace ostrevane::cli::in_line {
namespace {

// A --value as the command event shows it and as "metric.value" holds it, or the message of
// the failure that stops it (at the option for text outside the grammar, when the event is
// built for NaN and the infinities).
struct Texts {
  std::string details;
  std::string metricValue;
};

Texts textsOf(const std::string& input) {
  const double value = metricValue(input);
  Texts texts{util::doubleText(value), {}};
  try {
    texts.metricValue = util::decimalOf(value).toString();
  } catch (const NumberFormat& error) {
    texts.metricValue = std::string("throws: ") + error.what();
  }
  return texts;
}

TEST(MetricValueTest, GivesTheDoubleTextAndTheDecimalText) {
  const std::string nanMessage =
      "throws: Character N is neither a decimal digit number, decimal point, nor \"e\" notation "
      "exponential mark.";
  const std::string infinityMessage =
      "throws: Character I is neither a decimal digit number, decimal point, nor \"e\" notation "
      "exponential mark.";
  struct Case {
    std::string input;
    std::string details;
    std::string metricValue;
  };
  const Case cases[] = {
      {"100", "100.0", "100.0"},
      {"1e7", "1.0E7", "1.0E+7"},
      {"0.0001", "1.0E-4", "0.00010"},
      {"2.50", "2.5", "2.5"},
      {"0x1p3", "8.0", "8.0"},
      {"1.5f", "1.5", "1.5"},
      {"12345678", "1.2345678E7", "12345678"},
      {"1e-7", "1.0E-7", "1.0E-7"},
      {"-0.0", "-0.0", "0.0"},
      {" 42 ", "42.0", "42.0"},
      {"NaN", "NaN", nanMessage},
      {"Infinity", "Infinity", infinityMessage},
      {"-Infinity", "-Infinity", infinityMessage},
      // The rest of the grammar.
      {"81", "81.0", "81.0"},
      {"0.001", "0.001", "0.001"},
      {"-2.5E+3", "-2500.0", "-2500.0"},
      {"+.5", "0.5", "0.5"},
      {"5.", "5.0", "5.0"},
      {"0.1f", "0.1", "0.1"},  // read as a double: the suffix does not round to float
      {"7D", "7.0", "7.0"},
      {"\t\n 3d\x01", "3.0", "3.0"},
      {"0X.8P1", "1.0", "1.0"},
      {"0x1.8p-1", "0.75", "0.75"},
      {"-0x10P0F", "-16.0", "-16.0"},
      {"1e400", "Infinity", infinityMessage},
      {"-1e400", "-Infinity", infinityMessage},
      {"1e-400", "0.0", "0.0"},
      {"0x1p99999999999999999999", "Infinity", infinityMessage},
      {"4.9e-324", "4.9E-324", "4.9E-324"},
      {"0e99999999999", "0.0", "0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.input));
    const Texts texts = textsOf(c.input);
    EXPECT_EQ(texts.details, c.details);
    EXPECT_EQ(texts.metricValue, c.metricValue);
  }
}

TEST(MetricValueTest, RejectsTextOutsideTheGrammarNamingTheValueAsGiven) {
  for (const std::string input :
       {"1,5", "",    " ",        "abc",   "0x1",   "0x1.8", "0x",    "0xp1",     "1e",  "1e+",
        "e5",  ".",   "-",        "1.2.3", "1_000", "NaNf",  "nan",   "infinity", "Inf", "+-1",
        "1ff", "1 2", "\u00A042", "0b101", "1e5.0", "0x1p",  "1.5fd", "0e",       "0e+", "0x0p"}) {
    try {
      metricValue(input);
      ADD_FAILURE() << ::testing::PrintToString(input) << " was accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(error.what(), input + " is not a valid floating point value");
    }
  }
}

}  // namespace
}  // namespace ostrevane::cli::in_line

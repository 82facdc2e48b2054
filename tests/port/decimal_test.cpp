/*
 * Checks a decimal number made of unscaled digits, a sign and a 32-bit scale, its value being the
 * digits times ten to the power of minus the scale. Tables of text are parsed, compared part by
 * part and written back in both forms, or rejected with an exact reason. Trailing zeros belong to
 * the number, so they survive writing and count in equality.
 */
#include "port/decimal.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "text/error_kinds.hpp"

namespace ostrevane::port {
namespace {

// The digits carry no sign, which is held in signum. An empty plain text means the plain form is
// not tried.
struct TextCase {
  std::string input;
  std::string digits;
  int signum;
  std::int32_t scale;
  std::string scientific;
  std::string plain;
};

TEST(Decimal, ParsesAndWritesBothForms) {
  // The scale is the count of fraction digits minus the exponent: "-12.345e1" gives 3 - 1 = 2,
  // hence -123.45. An exponent is written for a negative scale or a very small number: 0.000001
  // stays plain, while one more zero gives 1E-7.
  const std::vector<TextCase> cases = {
      {"0", "0", 0, 0, "0", "0"},
      {"1.50", "150", 1, 2, "1.50", "1.50"},
      {"0.0015", "15", 1, 4, "0.0015", "0.0015"},
      {"-0.00", "0", 0, 2, "0.00", "0.00"},
      {"1E+3", "1", 1, -3, "1E+3", "1000"},
      {"1e3", "1", 1, -3, "1E+3", "1000"},
      {"123E2", "123", 1, -2, "1.23E+4", "12300"},
      {"1.5E-7", "15", 1, 8, "1.5E-7", "0.00000015"},
      {"0.000001", "1", 1, 6, "0.000001", "0.000001"},
      {"0.0000001", "1", 1, 7, "1E-7", "0.0000001"},
      {"-12.345e1", "12345", -1, 2, "-123.45", "-123.45"},
      {"+007", "7", 1, 0, "7", "7"},
      {"5.", "5", 1, 0, "5", "5"},
      {".5", "5", 1, 1, "0.5", "0.5"},
      {"0E-10", "0", 0, 10, "0E-10", "0.0000000000"},
      {"0E+3", "0", 0, -3, "0E+3", "0"},
      {"-1E-2147483647", "1", -1, 2147483647, "-1E-2147483647", ""},
      {"1E2147483648", "1", 1, std::numeric_limits<std::int32_t>::min(), "1E+2147483648", ""},
      {"123456789012345678901234567890", "123456789012345678901234567890", 1, 0,
       "123456789012345678901234567890", "123456789012345678901234567890"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const Decimal d = Decimal::parse(c.input);
    EXPECT_EQ(d.unscaledDigits(), c.digits);
    EXPECT_EQ(d.signum(), c.signum);
    EXPECT_EQ(d.scale(), c.scale);
    EXPECT_EQ(d.toString(), c.scientific);
    // Skipped for the extreme scales, whose plain form would need about two billion zeros.
    if (!c.plain.empty()) {
      EXPECT_EQ(d.toPlainString(), c.plain);
    }
    // The scientific form must keep the scale as well as the value, since equality compares both.
    EXPECT_EQ(Decimal::parse(d.toString()), d);
  }
}

TEST(Decimal, RejectsMalformedTextWithAClearMessage) {
  // Offsets count from 0. The scale limit applies after the fraction digits are added:
  // "0.5E-2147483647" needs 1 + 2147483647, one more than 32 bits hold.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "no digits"},
      {"-", "no digits"},
      {".", "no digits"},
      {"e5", "no digits"},
      {"1.2.3", "more than one decimal point"},
      {"1e", "exponent without digits"},
      {"1e+", "exponent without digits"},
      {" 1", "no digits"},
      {"1 ", "unexpected character at offset 1"},
      {"1,5", "unexpected character at offset 1"},
      {"0x10", "unexpected character at offset 1"},
      {"1e5x", "unexpected character at offset 3"},
      {"NaN", "no digits"},
      {"\xD9\xA1", "no digits"},
      {"1E-2147483648", "scale out of range"},
      {"1E2147483649", "scale out of range"},
      {"0.5E-2147483647", "scale out of range"},
      {"1E99999999999999999999", "exponent out of range"},
  };
  for (const auto& [input, reason] : cases) {
    SCOPED_TRACE(input);
    try {
      Decimal::parse(input);
      ADD_FAILURE() << "accepted";
    } catch (const NumberFormat& e) {
      EXPECT_EQ(e.what(), "Invalid decimal number \"" + input + "\": " + reason);
    }
  }
}

TEST(Decimal, EqualityIsOverDigitsAndScale) {
  EXPECT_EQ(Decimal::parse("1.5"), Decimal(15, 1));
  // Digits 15 with scale 1 against 150 with scale 2: the same amount, but unequal.
  EXPECT_NE(Decimal::parse("1.5"), Decimal::parse("1.50"));
  // Zero keeps no sign.
  EXPECT_EQ(Decimal::parse("-0"), Decimal::parse("0"));
  // The magnitude of this minimum does not fit in a signed 64-bit integer, so it cannot be had by
  // plain negation.
  EXPECT_EQ(Decimal(std::numeric_limits<std::int64_t>::min(), 0).toString(),
            "-9223372036854775808");
  EXPECT_EQ(Decimal().toString(), "0");
}

}  // namespace
}  // namespace ostrevane::port

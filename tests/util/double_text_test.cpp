/*
 * Fixes the exact text written for a double: the digits, the switch between plain and scientific
 * form, and the spelling of zeros, NaN and infinities. One table drives one function, and text is
 * compared because numeric equality would hide a lost sign on -0.0.
 */
#include "util/double_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ostrevane::util {
namespace {

TEST(DoubleTextTest, WritesTheShortestTextThatReadsBackInTheJvmLayout) {
  struct Case {
    double value;
    const char* text;
  };
  // 0.1 + 0.2 needs 17 digits, since 0.3 reads back as a different double. The neighbour just
  // below 1e-3 switches to scientific form, as does 1e7 itself, while 9999999.0 stays plain.
  const Case cases[] = {
      {81, "81.0"},
      {1.0, "1.0"},
      {100.0, "100.0"},
      {0.5, "0.5"},
      {2.5, "2.5"},
      {-1.5, "-1.5"},
      {123.456, "123.456"},
      {123456.789, "123456.789"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      // Plain from 10^-3 up to below 10^7, scientific outside.
      {1e-3, "0.001"},
      {std::nextafter(1e-3, 0.0), "9.999999999999998E-4"},
      {9.99e-4, "9.99E-4"},
      {1e-4, "1.0E-4"},
      {1.5e-4, "1.5E-4"},
      {-2.5e-10, "-2.5E-10"},
      {9999999.0, "9999999.0"},
      {1e7, "1.0E7"},
      {1.2345e21, "1.2345E21"},
      {1e23, "1.0E23"},
      {std::numeric_limits<double>::max(), "1.7976931348623157E308"},
      // Where one digit reads back, the nearest two-digit decimal is written.
      {std::numeric_limits<double>::denorm_min(), "4.9E-324"},
      {2 * std::numeric_limits<double>::denorm_min(), "9.9E-324"},
      {std::numeric_limits<double>::min(), "2.2250738585072014E-308"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(doubleText(c.value), c.text);
  }
}

}  // namespace
}  // namespace ostrevane::util

#include "cli/util/double_text.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace ostrevane::cli::util {
namespace {

TEST(DoubleTextTest, WritesTheShortestTextInTheServicesForm) {
  const std::pair<double, const char*> cases[] = {
      {81, "81.0"},
      {1e7, "1.0E7"},
      {9999999.0, "9999999.0"},
      {1e-3, "0.001"},
      {9.99e-4, "9.99E-4"},
      {1e-4, "1.0E-4"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {2.5, "2.5"},
      {-1.5, "-1.5"},
      {100, "100.0"},
      {123456.789, "123456.789"},
      {1.2345e21, "1.2345E21"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {std::numeric_limits<double>::max(), "1.7976931348623157E308"},
      {std::numeric_limits<double>::denorm_min(), "4.9E-324"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(doubleText(value), text);
  }
}

}  // namespace
}  // namespace ostrevane::cli::util

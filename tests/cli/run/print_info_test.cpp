/*
 * Checks the banner, the configuration dump and the time-stamped log lines that are written to
 * standard output, the latter two only in verbose mode.
 */
#include "cli/run/print_info.hpp"

#include <gtest/gtest.h>

#include "support/run_context_builder.hpp"

namespace ostrevane::cli::run {
namespace {

using cli::testing::RunContextFixture;

TEST(PrintInfoTest, BannerAndVerboseConfiguration) {
  RunContextFixture quiet;
  printInfo(*quiet.context);
  EXPECT_EQ(quiet.out.str(), "Ostrevane CLI v.0.0.15 - No API\n");

  config::OstrevaneConfig config;
  // A recognisable token is planted so that the checks below can prove it is printed as "***" and
  // nowhere in clear.
  config.collect.githubAction = config::GitHubActionCollectorConfig{true, "ghp_secret"};
  RunContextFixture verbose({}, config, true);
  printInfo(*verbose.context);
  const std::string out = verbose.out.str();
  EXPECT_EQ(out.rfind("Ostrevane CLI v.0.0.15 - No API\n{\n    \"collect\": {\n", 0), 0U) << out;
  EXPECT_EQ(out.substr(out.size() - 2), "}\n");
  EXPECT_EQ(out.find("ghp_secret"), std::string::npos);
  EXPECT_NE(out.find("\"token\": \"***\""), std::string::npos);
  EXPECT_EQ(verbose.err.str(), "");
}

TEST(PrintInfoTest, VerboseLinesCarryTheUtcTimeStamp) {
  RunContextFixture quiet;
  logVerbose(*quiet.context, "not shown");
  EXPECT_EQ(quiet.out.str(), "");

  RunContextFixture verbose({}, {}, true);
  logVerbose(*verbose.context, "Found 3 files for collection");
  // The fixture's clock stands at 1700000000.123456 seconds after the epoch.
  EXPECT_EQ(verbose.out.str(), "2023-11-14T22:13:20.123456Z:  Found 3 files for collection\n");

  EXPECT_EQ(io::formatUtcMicros(0), "1970-01-01T00:00:00.000000Z");
  // One microsecond before the epoch must borrow from the second, giving 59.999999 on the previous
  // day; division rounding towards zero would get this wrong.
  EXPECT_EQ(io::formatUtcMicros(-1), "1969-12-31T23:59:59.999999Z");
  // The date is a leap day in a century year divisible by 400, and the final 1 must keep its
  // leading zeros.
  EXPECT_EQ(io::formatUtcMicros(951'782'400'000'001), "2000-02-29T00:00:00.000001Z");
}

}  // namespace
}  // namespace ostrevane::cli::run

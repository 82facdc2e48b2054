/*
 * Checks the helpers that turn the text of a JUnit report into values, and the statistics summed
 * from its test cases. Seconds and timestamps go through tables of input and expected
 * milliseconds, where `std::nullopt` marks text the parser must reject rather than guess at. The
 * joining, fallback and statistics checks compare results directly. The tests share no state, so
 * they can run in any order.
 */
#include "cli/collectors/tests/junit/junit_values.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "cli/collectors/tests/junit/test_stats.hpp"

namespace ostrevane::cli::collectors::junit {
namespace {

TEST(AsMillis, ReadsDecimalSecondsExactlyAndTruncatesTowardZero) {
  struct Case {
    // An owning string, because two of the rows are built at run time.
    std::string text;
    std::optional<std::int64_t> millis;
  };
  // Far more digits than any fixed-width number holds: the first is a tiny fraction that truncates
  // to 0, the second is 10^15 seconds, so 10^18 milliseconds, which still fits.
  const std::string longFraction = "0." + std::string(100'000, '0') + "1";
  const std::string longZeros = "1" + std::string(15, '0') + "." + std::string(50'000, '0');
  // The limits apply to the result, not to the length of the text. A zero mantissa stays 0 under a
  // huge exponent, while 1 with the same exponent overflows. Truncation drops the fraction on
  // either side of zero: -0.0015 s is -1.5 ms and gives -1, not -2.
  const Case cases[] = {
      {"1.5", 1500},
      {"1.005", 1005},  // a double would give 1004
      {"4.35", 4350},   // a double would give 4349
      {"0.25", 250},
      {".25", 250},
      {"3.", 3000},
      {"2", 2000},
      {"+2", 2000},
      {"0.0019", 1},
      {"0.0005", 0},
      {"-0.0015", -1},
      {"-0", 0},
      {"1e-3", 1},
      {"1E3", 1000000},
      {"2.5e+1", 25000},
      {"12345e-7", 1},
      {"000.000", 0},
      {"9223372036854775.807", 9223372036854775807},
      {"-9223372036854775.808", INT64_MIN},
      {"9223372036854775.808", std::nullopt},  // beyond 64 bits
      {"1e16", std::nullopt},
      {"1e999999999", std::nullopt},
      {"1e99999999999999999999", std::nullopt},  // exponent beyond 64 bits
      {"0e999999999", 0},
      {"1e-999999999", 0},
      {"1e-3000000000", std::nullopt},  // scale beyond 32 bits
      {longFraction, 0},
      {longZeros, 1'000'000'000'000'000'000},
      {"1,5", std::nullopt},
      {"1.5s", std::nullopt},
      {"1.5f", std::nullopt},
      {" 1.5", std::nullopt},
      {"1.5 ", std::nullopt},
      {"NaN", std::nullopt},
      {"Infinity", std::nullopt},
      {"0x10", std::nullopt},
      {"", std::nullopt},
      {".", std::nullopt},
      {"-", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"e3", std::nullopt},
      {"1.2.3", std::nullopt},
      {"--1", std::nullopt},
      {"\xd9\xa1", std::nullopt},  // ARABIC-INDIC DIGIT ONE
  };
  for (const Case& c : cases) {
    // Only the first 40 characters are printed, so a failing long row doesn't flood the log.
    EXPECT_EQ(asMillis(c.text), c.millis) << c.text.substr(0, 40);
  }
}

TEST(LocalTimestampMillis, ReadsOnlyTheStrictLocalFormInUtc) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> millis;
  };
  // Days 29 to 31 are clamped to the month's end, but day 32 is rejected. Hour 24 is taken only as
  // 24:00:00 and rolls into the next day. Times before 1970 come out negative.
  const Case cases[] = {
      {"2024-03-01T12:00:00", 1'709'294'400'000},
      {"1970-01-01T00:00:00", 0},
      {"1969-12-31T23:59:59", -1000},
      {"0001-01-01T00:00:00", -62'135'596'800'000},
      {"9999-12-31T23:59:59", 253'402'300'799'000},
      {"2024-02-29T00:00:00", 1'709'164'800'000},
      {"2023-02-31T00:00:00", 1'677'542'400'000},  // the month's last day, 2023-02-28
      {"2024-04-31T10:00:00", 1'714'471'200'000},  // 2024-04-30
      {"2024-03-01T24:00:00", 1'709'337'600'000},  // 2024-03-02T00:00:00
      {"2024-03-01T24:00:01", std::nullopt},
      {"2024-03-01T12:00:00Z", std::nullopt},
      {"2024-03-01T12:00:00.123", std::nullopt},
      {"2024-03-01T12:00:00+01:00", std::nullopt},
      {"2024-03-01 12:00:00", std::nullopt},
      {"2024-03-01t12:00:00", std::nullopt},
      {"2024-03-01T12:00", std::nullopt},
      {"2024-3-01T12:00:00", std::nullopt},
      {"+2024-03-01T12:00:00", std::nullopt},
      {"12024-03-01T12:00:00", std::nullopt},
      {"0000-01-01T00:00:00", std::nullopt},
      {"2024-00-01T00:00:00", std::nullopt},
      {"2024-13-01T00:00:00", std::nullopt},
      {"2024-01-00T00:00:00", std::nullopt},
      {"2024-01-32T00:00:00", std::nullopt},
      {"2024-01-01T00:60:00", std::nullopt},
      {"2024-01-01T00:00:60", std::nullopt},
      {" 2024-03-01T12:00:00", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(localTimestampMillis(c.text), c.millis) << c.text;
  }
}

TEST(FailureMessage, JoinsTheNonBlankPartsUnchanged) {
  EXPECT_EQ(failureMessage("boom", "IOError", "trace"), "boom (IOError)\ntrace");
  // The space after the message stays even when no type follows it.
  EXPECT_EQ(failureMessage("boom", "", ""), "boom ");
  EXPECT_EQ(failureMessage("", "IOError", " \n"), "(IOError)");
  // With nothing before the body, no newline is put in front of it.
  EXPECT_EQ(failureMessage("  ", "", "  body \n"), "  body \n");
  EXPECT_EQ(failureMessage(" m ", " t ", " b "), " m  ( t )\n b ");
  // Blank covers Unicode spaces and separators too, here a no-break space and a paragraph
  // separator.
  EXPECT_EQ(failureMessage("\u00a0", "\t", "\u2029"), "");
}

TEST(NameOrId, TakesTheFirstThatIsNotBlank) {
  EXPECT_EQ(nameOrId("name", "id"), "name");
  EXPECT_EQ(nameOrId("   ", "id"), "id");
  // When both are blank the result is empty, not the blank id.
  EXPECT_EQ(nameOrId("   ", "\u3000"), "");
  EXPECT_EQ(nameOrId(" n ", ""), " n ");
}

TEST(TestStats, AddsCasesByStatusAndPrintsItsFields) {
  const TestStats start{"S", "C", 5, 0, 0, 0, 0};
  // Each call returns a new value and leaves `start` at duration 0, which the overflow check below
  // relies on. The durations add up to 10 + 3 + 1 = 14.
  const TestStats after = start.withCase(10, data::DataEventStatus::failed)
                              .withCase(3, data::DataEventStatus::skipped)
                              .withCase(1, data::DataEventStatus::successful);
  // The extra parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(after, (TestStats{"S", "C", 5, 14, 1, 1, 1}));
  EXPECT_EQ(after.toString(),
            "TestStats(suite=S, className=C, timestamp=5, duration=14, successfulCount=1, "
            "failedCount=1, skippedCount=1)");
  EXPECT_EQ(hashValue(after), hashValue(TestStats{"S", "C", 5, 14, 1, 1, 1}));
  // Plain signed addition would be undefined behaviour here, so the sum must be wrapped on
  // purpose.
  EXPECT_EQ(start.withCase(INT64_MAX, data::DataEventStatus::successful)
                .withCase(2, data::DataEventStatus::successful)
                .duration,
            INT64_MIN + 1);  // wraps, as two's complement
}

}  // namespace
}  // namespace ostrevane::cli::collectors::junit

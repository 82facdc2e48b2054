/*
 * Covers parsing, printing and millisecond conversion of instants held as a second count plus
 * nanoseconds. Accepted texts are checked against both parts, rejected ones against the exact
 * message, and the two extreme instants must survive parsing and printing unchanged.
 */
#include "util/instant.hpp"

#include <gtest/gtest.h>

#include "text/error_kinds.hpp"

namespace ostrevane::util {
namespace {

TEST(InstantTest, ParsesIsoInstantsWithOffsetsAndFractions) {
  struct Case {
    const char* text;
    std::int64_t epochSecond;
    // Counts forward from the second, even before 1970: 23:59:59.999 on 1969-12-31 is second -1
    // plus 999,000,000.
    std::int32_t nano;
  };
  // An offset is subtracted, so 13:34:56+01:00 is 12:34:56Z. Hour 24 on 28 February is the start
  // of the 29th, 45,296 seconds before 12:34:56 that day. Second 60 is read as second 59, giving
  // 1483228799.
  const Case cases[] = {
      {"1970-01-01T00:00:00Z", 0, 0},
      {"2024-02-29T12:34:56Z", 1709210096, 0},
      {"2024-02-29t12:34:56z", 1709210096, 0},
      {"2024-02-29T12:34:56.5Z", 1709210096, 500'000'000},
      {"2024-02-29T12:34:56.123456789Z", 1709210096, 123'456'789},
      {"2024-02-29T13:34:56+01:00", 1709210096, 0},
      {"2024-02-29T07:34:56-05", 1709210096, 0},
      {"2024-02-29T12:35:11+00:00:15", 1709210096, 0},
      {"1969-12-31T23:59:59.999Z", -1, 999'000'000},
      {"2024-02-28T24:00:00Z", 1709164800, 0},
      {"2016-12-31T23:59:60Z", 1483228799, 0},
      {"+12024-01-01T00:00:00Z", 317273587200, 0},
      {"-0001-01-01T00:00:00Z", -62198755200, 0},
  };
  for (const Case& c : cases) {
    const Instant instant = Instant::parse(c.text);
    EXPECT_EQ(instant.epochSecond(), c.epochSecond) << c.text;
    EXPECT_EQ(instant.nano(), c.nano) << c.text;
  }
}

TEST(InstantTest, RejectsOtherTexts) {
  // The last text has fields in range, but its offset moves it one hour past the largest instant,
  // so the range must be checked after the offset is applied. A plus sign on a four-digit year and
  // a tenth fraction digit are refused too.
  const char* texts[] = {"",
                         "2024-02-30T00:00:00Z",
                         "2023-02-29T00:00:00Z",
                         "2024-01-02T03:04Z",
                         "2024-01-02 03:04:05Z",
                         "2024-01-02T03:04:05",
                         "+2024-01-02T03:04:05Z",
                         "2024-01-02T03:04:05.Z",
                         "2024-01-02T03:04:05.1234567890Z",
                         "2024-01-02T03:04:05+19:00",
                         "2024-01-02T03:60:05Z",
                         "2024-01-02T25:00:00Z",
                         "2024-13-02T03:04:05Z",
                         "2024-01-02T03:04:05Zjunk",
                         "+1000000001-01-01T00:00:00Z",
                         "+1000000000-12-31T23:59:59-01:00"};
  for (const char* text : texts) {
    try {
      Instant::parse(text);
      // A non-fatal failure, so the remaining texts are still tried.
      ADD_FAILURE() << "accepted " << text;
    } catch (const InvalidArgument& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string("Text '") + text + "' could not be parsed as an instant");
    }
  }
}

TEST(InstantTest, TextAndMilliseconds) {
  EXPECT_EQ(Instant(0, 0).toString(), "1970-01-01T00:00:00Z");
  EXPECT_EQ(Instant::ofEpochMilli(-1).toString(), "1969-12-31T23:59:59.999Z");
  // Second -1 with 999 milliseconds gives -1000 + 999 = -1.
  EXPECT_EQ(Instant::ofEpochMilli(-1).toEpochMilli(), -1);
  EXPECT_EQ(Instant::parse("+12024-01-01T00:00:00Z").toString(), "+12024-01-01T00:00:00Z");
  EXPECT_EQ(Instant::parse("-0001-01-01T00:00:00Z").toString(), "-0001-01-01T00:00:00Z");
  // 10,000 nanoseconds are 10 microseconds; the fraction is written with six digits, not cut to
  // .00001.
  EXPECT_EQ(Instant(5, 10'000).toString(), "1970-01-01T00:00:05.000010Z");
  // The largest and smallest instants that parse; adding an hour to the first is refused above.
  const char* extremes[] = {"+1000000000-12-31T23:59:59.999999999Z", "-1000000000-01-01T00:00:00Z"};
  for (const char* text : extremes) {
    EXPECT_EQ(Instant::parse(text).toString(), text);
  }
  EXPECT_EQ(
      Instant::fromTimePoint(std::chrono::system_clock::time_point(std::chrono::milliseconds(1500)))
          .toEpochMilli(),
      1500);
}

}  // namespace
}  // namespace ostrevane::util

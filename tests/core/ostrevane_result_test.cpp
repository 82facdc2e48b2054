/*
 * Exercises the failure variant and the result type that carries it, each checked through the
 * public calls alone. A failure is built from one of its record kinds and compared, printed or
 * narrowed back with `as`. A result then holds either a value or such a failure, and `flatMap` and
 * `allValues` combine results so that the first failure is what comes out. The tests share no
 * state, so they can run in any order.
 */
#include "core/ostrevane_result.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/ostrevane_failure.hpp"

namespace ostrevane::core {
namespace {

TEST(OstrevaneFailure, KindsAreValueRecordsWithTheirTextForms) {
  const OstrevaneFailure cli = CliError{"upload failed"};
  const OstrevaneFailure validation = EventValidationFailed{"Failed to validate", "bad key"};
  EXPECT_EQ(cli, OstrevaneFailure(CliError{"upload failed"}));
  EXPECT_NE(cli, OstrevaneFailure(CliError{"other"}));
  // Both records carry the message "m", so what makes them unequal is the kind, and equality has
  // to compare the kind as well as the text.
  EXPECT_NE(OstrevaneFailure(CliError{"m"}), OstrevaneFailure(EventValidationFailed{"m", ""}));
  EXPECT_EQ(cli.toString(), "CliError(message=upload failed)");
  EXPECT_EQ(validation.toString(),
            "EventValidationFailed(message=Failed to validate, cause=bad key)");
  EXPECT_EQ(cli.message(), "upload failed");
  EXPECT_EQ(validation.message(), "Failed to validate");
  ASSERT_NE(validation.as<EventValidationFailed>(), nullptr);
  EXPECT_EQ(validation.as<EventValidationFailed>()->cause, "bad key");
  // Asking for a kind the failure does not hold gives a null pointer rather than an exception, so
  // callers test the pointer before using it.
  EXPECT_EQ(cli.as<EventValidationFailed>(), nullptr);
  const std::hash<OstrevaneFailure> hash;
  // Equal failures built separately must hash alike, or unordered containers could not find them.
  EXPECT_EQ(hash(cli), hash(OstrevaneFailure(CliError{"upload failed"})));
}

TEST(OstrevaneResult, SuccessAndFailure) {
  const auto ok = OstrevaneResult<int>::success(7);
  EXPECT_TRUE(ok.isSuccess());
  EXPECT_EQ(ok.value(), 7);
  EXPECT_THROW(ok.failure(), std::logic_error);
  const auto failed = OstrevaneResult<int>::failure(CliError{"500 Internal Server Error"});
  EXPECT_TRUE(failed.isFailure());
  EXPECT_EQ(failed.failure().message(), "500 Internal Server Error");
  EXPECT_THROW(failed.value(), std::logic_error);
  EXPECT_EQ(failed.toString(), "Failure(reason=CliError(message=500 Internal Server Error))");
  const auto invalid = OstrevaneResult<void>::failure(EventValidationFailed{"m", "c"});
  EXPECT_EQ(invalid.toString(), "Failure(reason=EventValidationFailed(message=m, cause=c))");
  EXPECT_TRUE(OstrevaneResult<void>::success().isSuccess());
}

TEST(OstrevaneResult, FlatMapSkipsTheStepAfterAFailure) {
  // Counts the calls of `half`, which is the only way to see that a step was skipped rather than
  // run and its result dropped.
  int runs = 0;
  const auto half = [&runs](const int& n) {
    ++runs;
    return n % 2 == 0 ? OstrevaneResult<std::string>::success(std::to_string(n / 2))
                      : OstrevaneResult<std::string>::failure(CliError{"odd"});
  };
  EXPECT_EQ(OstrevaneResult<int>::success(8).flatMap(half).value(), "4");
  EXPECT_EQ(OstrevaneResult<int>::success(3).flatMap(half).failure(),
            OstrevaneFailure(CliError{"odd"}));
  // Both inputs, 8 and 3, were successes, so the step ran twice even though 3 is odd and came out
  // as a failure.
  EXPECT_EQ(runs, 2);
  const auto failed = OstrevaneResult<int>::failure(EventValidationFailed{"m", "c"});
  EXPECT_EQ(failed.flatMap(half).failure(), OstrevaneFailure(EventValidationFailed{"m", "c"}));
  EXPECT_EQ(runs, 2);
  const auto chained =
      OstrevaneResult<void>::success().flatMap([] { return OstrevaneResult<int>::success(1); });
  EXPECT_EQ(chained.value(), 1);
}

TEST(OstrevaneResult, AllValuesKeepsOrderOrGivesTheFirstFailure) {
  using R = OstrevaneResult<int>;
  const auto empty = allValues(std::vector<R>{});
  ASSERT_TRUE(empty.isSuccess());
  EXPECT_TRUE(empty.value().empty());
  EXPECT_EQ(allValues(std::vector<R>{R::success(3), R::success(1), R::success(2)}).value(),
            (std::vector<int>{3, 1, 2}));
  const std::vector<R> mixed = {R::success(1), R::failure(CliError{"second"}), R::success(3),
                                R::failure(CliError{"fourth"})};
  // The failures sit at positions 1 and 3, and the earlier one is returned.
  EXPECT_EQ(allValues(mixed).failure(), OstrevaneFailure(CliError{"second"}));
}

}  // namespace
}  // namespace ostrevane::core

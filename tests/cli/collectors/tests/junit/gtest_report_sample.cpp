// A small GoogleTest program whose --gtest_output=xml report the JUnit parser tests read:
// a passing, a failing and a skipped test in one suite, and a passing one that prints.
#include <gtest/gtest.h>

#include <iostream>

TEST(Calc, Adds) { EXPECT_EQ(1 + 1, 2); }

TEST(Calc, Divides) { EXPECT_EQ(6 / 3, 3) << "boom"; }

TEST(Calc, Later) { GTEST_SKIP() << "not yet"; }

TEST(Strings, Prints) {
  std::cout << "hello from Strings\n";
  RecordProperty("note", "kept out of the events");
}

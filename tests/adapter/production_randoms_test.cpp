#include "adapter/production_randoms.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "text/error_kinds.hpp"

namespace ostrevane::adapter {
namespace {

TEST(ProductionRandoms, DrawsStringsFromTheAlphabet) {
  ProductionRandoms randoms;
  const std::u32string alphabet = U"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const std::string ascii = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const std::string first = randoms.nextString(10, alphabet);
  ASSERT_EQ(first.size(), 10u);
  EXPECT_EQ(first.find_first_not_of(ascii), std::string::npos);
  // 62^32 possibilities: two equal draws mean the source is not random.
  EXPECT_NE(randoms.nextString(32, alphabet), randoms.nextString(32, alphabet));
}

TEST(ProductionRandoms, EveryIndexOfASmallAlphabetOccurs) {
  ProductionRandoms randoms;
  std::array<int, 3> counts{};
  for (int i = 0; i < 3000; ++i) {
    ++counts.at(randoms.random().nextInt(3));
  }
  // Each count is about 1000; below 700 happens with negligible probability (< 1e-40).
  for (int count : counts) EXPECT_GT(count, 700);
}

TEST(ProductionRandoms, FillsLargeBuffersCompletely) {
  ProductionRandoms randoms;
  std::vector<std::uint8_t> bytes(4096, 0);
  randoms.random().fill(bytes);
  int zeros = 0;
  for (auto b : bytes) zeros += b == 0 ? 1 : 0;
  EXPECT_LT(zeros, 100);  // about 16 expected; an unfilled tail would give thousands
}

TEST(ProductionRandoms, NeedsAGenerator) {
  EXPECT_THROW(ProductionRandoms(nullptr), InvalidArgument);
}

}  // namespace
}  // namespace ostrevane::adapter

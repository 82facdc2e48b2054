/*
 * Checks a string map that remembers insertion order. One test runs at several sizes and drives a
 * single map through adding, replacing, erasing, re-adding and copying, comparing the key order
 * against an expected list. Another shows that equality and hashing disregard that order.
 */
#include "data/attributes/attribute_map.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrevane::data::attributes {
namespace {

std::vector<std::string> keys(const AttributeMap& map) {
  std::vector<std::string> out;
  for (const auto& entry : map) {
    out.push_back(entry.key);
  }
  return out;
}

// The small and the indexed representation must behave alike.
class AttributeMapSizes : public ::testing::TestWithParam<int> {};

TEST_P(AttributeMapSizes, KeepsInsertionOrderAndReplacesInPlace) {
  AttributeMap map;
  std::vector<std::string> expected;
  for (int i = 0; i < GetParam(); ++i) {
    map.put("k" + std::to_string(i), "v");
    expected.push_back("k" + std::to_string(i));
  }
  // Replacing a value keeps its position, so `expected` stays unchanged and k0 is still first.
  map.put("k0", "new");
  EXPECT_EQ(keys(map), expected);
  ASSERT_NE(map.find("k0"), nullptr);
  EXPECT_EQ(*map.find("k0"), "new");

  EXPECT_TRUE(map.erase("k0"));
  EXPECT_FALSE(map.erase("k0"));
  // An erased key that is added again counts as new and goes last: with three entries the order
  // becomes k1, k2, k0.
  map.put("k0", "again");
  expected.erase(expected.begin());
  expected.push_back("k0");
  EXPECT_EQ(keys(map), expected);
  for (const auto& key : expected) {
    EXPECT_TRUE(map.contains(key)) << key;
  }
  EXPECT_EQ(map.find("absent"), nullptr);

  // The copy must own its entries and any lookup data, so adding to it leaves the original alone.
  AttributeMap copy = map;
  copy.put("extra", "x");
  EXPECT_FALSE(map.contains("extra"));
  EXPECT_TRUE(copy.contains("extra"));
  EXPECT_EQ(*copy.find(expected.back()), "again");
}

// A size must be at least 1: with 0, the later put of k0 would add a key that `expected` lacks.
INSTANTIATE_TEST_SUITE_P(SmallAndLarge, AttributeMapSizes, ::testing::Values(3, 40));

TEST(AttributeMapTest, EqualityAndHashIgnoreOrder) {
  AttributeMap ab{{"a", "1"}, {"b", "2"}};
  AttributeMap ba{{"b", "2"}, {"a", "1"}};
  EXPECT_EQ(ab, ba);
  // The hash must not depend on order either, since equal maps have to hash alike.
  EXPECT_EQ(hashValue(ab), hashValue(ba));
  EXPECT_NE(ab, (AttributeMap{{"a", "1"}, {"b", "3"}}));
  EXPECT_NE(ab, (AttributeMap{{"a", "1"}}));
}

}  // namespace
}  // namespace ostrevane::data::attributes

/*
 * Feeds scripted 32-bit draws to the string and bounded-integer functions, so that results are
 * exact and draws can be counted. A draw the script does not provide throws, which turns any extra
 * request into a test failure. The later tests check that generated identifiers are version 4 and
 * distinct, do not use the supplied generator, and can be made on several threads at once.
 */
#include "port/ostrevane_randoms.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "port/customer_id.hpp"
#include "text/error_kinds.hpp"

namespace ostrevane::port {
namespace {

// Hands out the given 32-bit draws in order and counts them.
class ScriptedGenerator final : public RandomGenerator {
 public:
  explicit ScriptedGenerator(std::deque<std::uint32_t> draws) : m_draws(std::move(draws)) {}
  void fill(std::span<std::uint8_t> out) override {
    // Requests of any size but four bytes also throw, so a change in how draws are read is
    // noticed.
    if (out.size() != 4 || m_draws.empty()) {
      throw std::logic_error("unscripted draw");
    }
    const std::uint32_t draw = m_draws.front();
    m_draws.pop_front();
    for (std::size_t i = 0; i < 4; ++i) {
      // Writes the most significant byte first: 0x01020304 becomes 01 02 03 04. The reader must
      // assemble it in the same order for the scripted numbers to hold.
      out[i] = static_cast<std::uint8_t>(draw >> (24 - 8 * i));
    }
    ++fills;
  }
  int fills = 0;

 private:
  std::deque<std::uint32_t> m_draws;
};

class ScriptedRandoms final : public OstrevaneRandoms {
 public:
  explicit ScriptedRandoms(std::deque<std::uint32_t> draws) : generator(std::move(draws)) {}
  // Hands out the member itself, so its fill count can be read after the call.
  RandomGenerator& random() override { return generator; }
  ScriptedGenerator generator;
};

// 62 characters: index 0 is "a", 25 "z", 26 "A" and 61 "9". One element is one code point.
const std::u32string kAlphabet = U"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

TEST(OstrevaneRandoms, NonPositiveLengthDrawsNothing) {
  ScriptedRandoms randoms({});
  EXPECT_EQ(randoms.nextString(0, kAlphabet), "");
  EXPECT_EQ(randoms.nextString(-3, kAlphabet), "");
  // The length is looked at before the alphabet, so an empty alphabet is no error here.
  EXPECT_EQ(randoms.nextString(-3, U""), "");
  EXPECT_EQ(randoms.generator.fills, 0);
}

TEST(OstrevaneRandoms, OneDrawPerPositionInDrawOrder) {
  // Draws 0..3 are rejected for 62 characters (see below), so start above them.
  ScriptedRandoms randoms({62, 62 + 25, 62 + 26, 62 + 61, 124});
  // Each draw is taken modulo 62: 62 gives 0, 87 gives 25, 88 gives 26, 123 gives 61 and 124 gives
  // 0 again.
  EXPECT_EQ(randoms.nextString(5, kAlphabet), "azA9a");
  EXPECT_EQ(randoms.generator.fills, 5);
  ScriptedRandoms single({7, 8, 9});
  EXPECT_EQ(single.nextString(3, U"x"), "xxx");
  ScriptedRandoms wide({0, 1});
  // The alphabet is indexed by code point, and the result is UTF-8, here two bytes and then four.
  EXPECT_EQ(wide.nextString(2, U"\u00E9\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(OstrevaneRandoms, EmptyAlphabetFails) {
  ScriptedRandoms randoms({});
  try {
    randoms.nextString(1, U"");
    ADD_FAILURE() << "accepted";
  } catch (const InvalidArgument& e) {
    // The script is empty, so drawing first would have thrown a different exception: the bound is
    // checked before any draw.
    EXPECT_STREQ(e.what(), "bound must be positive");
  }
}

TEST(RandomGenerator, RejectsTheDrawsThatWouldBiasTheResult) {
  // 2^32 mod 62 = 4: draws 0..3 are rejected, so every index keeps the same weight.
  ScriptedGenerator generator({0, 3, 4, 0xFFFFFFFF});
  EXPECT_EQ(generator.nextInt(62), 4u);
  // 0 and 3 are used up and dropped, then 4 is accepted, making three fills for one result.
  EXPECT_EQ(generator.fills, 3);
  // The highest draw is accepted and gives 3, so the rejected range lies at the bottom only.
  EXPECT_EQ(generator.nextInt(62), 0xFFFFFFFFu % 62);
  ScriptedGenerator powerOfTwo({0});
  EXPECT_EQ(powerOfTwo.nextInt(64), 0u);  // nothing is rejected for a power of two
  ScriptedGenerator one({123});
  EXPECT_EQ(one.nextInt(1), 0u);
}

TEST(Random, GivesFreshVersion4Values) {
  ScriptedRandoms randoms({});  // not drawn from
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const CustomerId id = random(CustomerId::factory(), randoms);
    const std::string text = id.toString();
    ASSERT_EQ(text.size(), 36u);
    // In the 8-4-4-4-12 layout index 14 is the version digit, and index 19 holds the variant,
    // which limits it to 8, 9, a or b.
    EXPECT_EQ(text[14], '4');
    EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 200u);
  EXPECT_EQ(randoms.generator.fills, 0);
}

TEST(Random, MayBeUsedFromSeveralThreads) {
  std::vector<std::vector<Uuid>> drawn(4);
  std::vector<std::thread> threads;
  // Each thread appends to its own vector, so only randomUuid() is shared. The outer vector has
  // its final size already, which keeps the captured references valid.
  for (auto& out : drawn) {
    threads.emplace_back([&out] {
      for (int i = 0; i < 250; ++i) out.push_back(randomUuid());
    });
  }
  // All threads must have finished before their vectors are read.
  for (auto& thread : threads) thread.join();
  std::set<Uuid> all;
  for (const auto& out : drawn) all.insert(out.begin(), out.end());
  // 4 threads with 250 values each: a smaller set would mean a repeated value.
  EXPECT_EQ(all.size(), 1000u);
}

}  // namespace
}  // namespace ostrevane::port

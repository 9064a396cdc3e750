#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <ctime>
#include <vector>

#include "engine/random.h"

using namespace plat;

namespace {

TEST(RandomSource, IntegerRangesExcludeTheTopAndEmptyRangesGiveMin) {
  struct Case {
    int min, max;
  };
  const std::vector<Case> cases = {
      {0, 1}, {0, 6}, {-3, 3}, {INT_MAX - 1, INT_MAX}, {INT_MIN, INT_MIN + 2}, {INT_MIN, INT_MAX},
  };
  RandomSource source(11);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.min << ", " << c.max << ")");
    for (int i = 0; i < 2000; ++i) {
      const int v = source.range(c.min, c.max);
      ASSERT_GE(v, c.min);
      ASSERT_LT(v, c.max);
    }
  }
  for (const Case& c : std::vector<Case>{{5, 5}, {7, 2}, {INT_MAX, INT_MIN}}) {
    EXPECT_EQ(source.range(c.min, c.max), c.min);
  }
}

TEST(RandomSource, SmallRangesAreUniform) {
  // Fixed seed: a chi-square over six outcomes, far below the 0.1% critical
  // value (20.5) for a fair die; a biased reduction lands far above it.
  RandomSource source(2024);
  constexpr int kDraws = 60000;
  std::array<int, 6> counts{};
  for (int i = 0; i < kDraws; ++i) ++counts[static_cast<std::size_t>(source.range(0, 6))];
  double chi = 0;
  for (int n : counts) chi += (n - kDraws / 6.0) * (n - kDraws / 6.0) / (kDraws / 6.0);
  EXPECT_LT(chi, 20.5);

  // A span near 2^32: the halves below and above zero get equal shares.
  int negative = 0;
  for (int i = 0; i < kDraws; ++i) negative += source.range(INT_MIN, INT_MAX) < 0 ? 1 : 0;
  EXPECT_NEAR(negative, kDraws / 2, 600);
}

TEST(RandomSource, FloatRangesIncludeBothEndsInEitherOrder) {
  RandomSource source(5);
  double sum = 0;
  for (int i = 0; i < 20000; ++i) {
    const float v = source.value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    sum += v;
    const float up = source.range(-1.5f, 2.5f);
    ASSERT_GE(up, -1.5f);
    ASSERT_LE(up, 2.5f);
    const float down = source.range(2.5f, -1.5f);
    ASSERT_GE(down, -1.5f);
    ASSERT_LE(down, 2.5f);
  }
  EXPECT_NEAR(sum / 20000, 0.5, 0.01);
  EXPECT_EQ(source.range(3.0f, 3.0f), 3.0f);
}

TEST(RandomSource, ASeedGivesTheSameNumbersEverywhere) {
  // Pinned values: recorded seeds must replay on every compiler and library.
  RandomSource source(42);
  std::vector<int> ints;
  for (int i = 0; i < 6; ++i) ints.push_back(source.range(0, 100));
  EXPECT_EQ(ints, (std::vector<int>{75, 63, 75, 13, 90, 9}));
  EXPECT_FLOAT_EQ(source.value(), 0.574570358f);
}

// Restores an unpredictable process generator after each test.
class ProcessRandomTest : public ::testing::Test {
 protected:
  void TearDown() override { Random::seed(0x9e3779b97f4a7c15ULL ^ static_cast<std::uint64_t>(std::time(nullptr))); }

  static std::vector<int> draws(int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(Random::range(0, 1000000));
    return out;
  }
  static std::vector<int> draws(FreshRandom& random, int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(random.next(1000000));
    return out;
  }
};

TEST_F(ProcessRandomTest, SeedingRepeatsTheSharedAndEveryFreshGenerator) {
  auto run = [](std::uint64_t seed) {
    Random::seed(seed);
    std::vector<int> out = draws(8);
    FreshRandom first;
    FreshRandom second;
    for (int v : draws(first, 8)) out.push_back(v);
    for (int v : draws(second, 8)) out.push_back(v);
    out.push_back(static_cast<int>(Random::range(0.0f, 1000.0f)));
    return out;
  };
  const std::vector<int> a = run(7);
  EXPECT_EQ(run(7), a);
  EXPECT_NE(run(8), a);

  // Fresh generators differ from each other and from the shared stream.
  const std::vector<int> shared(a.begin(), a.begin() + 8);
  const std::vector<int> first(a.begin() + 8, a.begin() + 16);
  const std::vector<int> second(a.begin() + 16, a.begin() + 24);
  EXPECT_NE(first, second);
  EXPECT_NE(first, shared);
  EXPECT_NE(second, shared);
}

TEST_F(ProcessRandomTest, FreshGeneratorsMadeTogetherStillDiffer) {
  // Seeded or from the clock, two made back to back (in the same clock tick)
  // must not deal the same pieces.
  FreshRandom a;
  FreshRandom b;
  EXPECT_NE(draws(a, 8), draws(b, 8));
  EXPECT_EQ(a.next(0), 0);
  EXPECT_EQ(a.next(-4), 0);
}

}  // namespace

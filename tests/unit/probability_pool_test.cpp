#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine/random.h"
#include "rules/probability_pool.h"

namespace varnel {
namespace {

// Replays fixed draws and records the bounds it was asked for.
struct ScriptedGen {
  std::vector<int> draws;
  std::vector<int> bounds;
  std::size_t next_ = 0;
  int next(int n) {
    bounds.push_back(n);
    return draws.at(next_++);
  }
};

struct SeededGen {
  std::mt19937 rng{12345};
  int next(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
};

std::vector<Shape> weighted(std::vector<int> weights) {
  std::vector<Shape> shapes;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    std::string name(1, 'P');
    name += std::to_string(i);
    shapes.push_back(Shape::make(name, weights[i], {{0, 0}}));
  }
  return shapes;
}

int occurrences(const std::vector<int>& pool, int k) {
  return static_cast<int>(std::count(pool.begin(), pool.end(), k));
}

TEST(ProbabilityPoolTest, EachIndexAppearsAsOftenAsItsWeight) {
  const auto shapes = weighted({3, 0, 1, 5});
  const std::vector<int> pool = fillPool(shapes, 4);
  EXPECT_EQ(pool.size(), 9u);
  EXPECT_EQ(occurrences(pool, 0), 3);
  EXPECT_EQ(occurrences(pool, 1), 0);
  EXPECT_EQ(occurrences(pool, 2), 1);
  EXPECT_EQ(occurrences(pool, 3), 5);
}

TEST(ProbabilityPoolTest, OnlyTheFirstNKindsEnterThePool) {
  const auto shapes = weighted({2, 2, 2, 2});
  EXPECT_EQ(fillPool(shapes, 2), (std::vector<int>{0, 0, 1, 1}));
  EXPECT_TRUE(fillPool(shapes, 0).empty());
  // n beyond the catalogue takes every kind; a negative weight counts as 0.
  EXPECT_EQ(fillPool(shapes, 19).size(), 8u);
  EXPECT_TRUE(fillPool(weighted({-4}), 1).empty());
}

TEST(ProbabilityPoolTest, ShuffleFollowsTheDrawsFromTheBack) {
  std::vector<int> list{10, 20, 30, 40};
  ScriptedGen gen{{1, 0, 1}, {}};
  shuffleGenericList(list, gen);
  // i=4: k=1 swaps [1],[3] -> 10 40 30 20; i=3: k=0 swaps [0],[2] -> 30 40 10 20;
  // i=2: k=1 swaps [1],[1].
  EXPECT_EQ(list, (std::vector<int>{30, 40, 10, 20}));
  EXPECT_EQ(gen.bounds, (std::vector<int>{4, 3, 2}));
}

TEST(ProbabilityPoolTest, ShuffleIsAPermutation) {
  std::vector<int> list(100);
  std::iota(list.begin(), list.end(), 0);
  SeededGen gen;
  shuffleGenericList(list, gen);
  EXPECT_FALSE(std::is_sorted(list.begin(), list.end()));
  std::sort(list.begin(), list.end());
  std::vector<int> expected(100);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(list, expected);
}

TEST(ProbabilityPoolTest, ShortListsAskForNoDraw) {
  ScriptedGen gen;
  std::vector<int> one{7};
  std::vector<int> none;
  shuffleGenericList(one, gen);
  shuffleGenericList(none, gen);
  EXPECT_EQ(one, std::vector<int>{7});
  EXPECT_TRUE(gen.bounds.empty());
}

TEST(ProbabilityPoolTest, NormalPlayPoolsTheFirstNineteenKinds) {
  EXPECT_EQ(poolKindCount(31, false), 19);
  EXPECT_EQ(poolKindCount(31, true), 31);
  std::vector<int> weights(25, 1);
  const auto shapes = weighted(weights);
  const std::vector<int> normal = fillPool(shapes, poolKindCount(shapes.size(), false));
  EXPECT_EQ(normal.size(), 19u);
  EXPECT_EQ(*std::max_element(normal.begin(), normal.end()), 18);
  EXPECT_EQ(fillPool(shapes, poolKindCount(shapes.size(), true)).size(), 25u);
}

TEST(ProbabilityPoolTest, DrawReadsTheIndexItIsGiven) {
  const std::vector<int> pool{4, 4, 9, 2};
  EXPECT_EQ(drawFromPool(pool, [](int n) { return n - 2; }), 9);
  EXPECT_EQ(drawFromPool(pool, [](int) { return 0; }), 4);
  EXPECT_EQ(drawFromPool(std::vector<int>{}, [](int) { return 0; }), -1);
  // A generator out of contract must not read out of bounds.
  EXPECT_EQ(drawFromPool(pool, [](int) { return 7; }), 2);
  EXPECT_EQ(drawFromPool(pool, [](int) { return -1; }), 2);
}

// Deals from the shipped catalogue follow the weights: a chi-square test over
// many seeded draws, with a threshold far beyond the 99.9% quantile so the
// test does not flake yet catches a kind dealt at a wrong rate.
TEST(ProbabilityPoolTest, DealsFollowTheWeightsOfTheShippedCatalogue) {
  std::string error;
  const auto shapes = loadCatalogue(std::filesystem::path(VARNEL_SOURCE_ASSETS) / "pieces" / "square.xml", &error);
  ASSERT_TRUE(shapes) << error;
  std::vector<int> pool = fillPool(*shapes, poolKindCount(shapes->size(), false));
  plat::FreshRandom shuffler(99);
  shuffleGenericList(pool, shuffler);

  plat::RandomSource dealer(7);
  constexpr int kDraws = 200000;
  std::vector<int> dealt(shapes->size(), 0);
  for (int i = 0; i < kDraws; ++i) ++dealt[drawFromPool(pool, [&](int n) { return dealer.range(0, n); })];

  int total = 0;
  for (int k = 0; k < kDealtKinds; ++k) total += (*shapes)[k].weight;
  double chi2 = 0;
  for (int k = 0; k < kDealtKinds; ++k) {
    const double expected = kDraws * static_cast<double>((*shapes)[k].weight) / total;
    chi2 += (dealt[k] - expected) * (dealt[k] - expected) / expected;
  }
  // 18 degrees of freedom: the 99.9% quantile is about 42.3.
  EXPECT_LT(chi2, 60.0);
  for (std::size_t k = kDealtKinds; k < shapes->size(); ++k) EXPECT_EQ(dealt[k], 0) << (*shapes)[k].name;
}

// Every order of four elements comes out equally often: a shuffle that draws
// from a wrong range (e.g. [0, i - 1)) misses orders or favours some.
TEST(ProbabilityPoolTest, ShuffleMakesEveryOrderEquallyLikely) {
  plat::FreshRandom gen(2024);
  std::map<std::vector<int>, int> seen;
  constexpr int kRuns = 48000;
  for (int i = 0; i < kRuns; ++i) {
    std::vector<int> list{0, 1, 2, 3};
    shuffleGenericList(list, gen);
    ++seen[list];
  }
  ASSERT_EQ(seen.size(), 24u);
  const double expected = kRuns / 24.0;
  double chi2 = 0;
  for (const auto& [order, count] : seen) chi2 += (count - expected) * (count - expected) / expected;
  // 23 degrees of freedom: the 99.9% quantile is about 49.7.
  EXPECT_LT(chi2, 70.0);
}

}  // namespace
}  // namespace varnel

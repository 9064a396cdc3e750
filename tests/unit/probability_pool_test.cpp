#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "board/probability_pool.h"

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
    shapes.push_back(Shape::make("P" + std::to_string(i), weights[i], {{0, 0}}));
  }
  return shapes;
}

int occurrences(const std::vector<int>& pool, int k) { return static_cast<int>(std::count(pool.begin(), pool.end(), k)); }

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

}  // namespace
}  // namespace varnel

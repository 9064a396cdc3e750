#pragma once
#include <cstddef>
#include <utility>
#include <vector>

#include "rules/shape.h"

namespace varnel {

// Kinds dealt in normal play: the first 19 of the catalogue. While the guided
// first game runs, every kind enters the pool.
inline constexpr int kDealtKinds = 19;
constexpr int poolKindCount(std::size_t catalogueSize, bool guidedGame) {
  return guidedGame ? static_cast<int>(catalogueSize) : kDealtKinds;
}

// The deal pool: index k appears weight(k) times, for k below n (clamped to
// the catalogue size). A draw is then a single uniform index into the pool.
std::vector<int> fillPool(const std::vector<Shape>& shapes, int n);

// One deal: the kind at a uniform index of the pool (the pool is not
// consumed); -1 for an empty pool. pick(n) returns a value in [0, n).
template <class Pick>
int drawFromPool(const std::vector<int>& pool, Pick&& pick) {
  if (pool.empty()) return -1;
  const int n = static_cast<int>(pool.size());
  int at = pick(n);
  if (at < 0 || at >= n) at = ((at % n) + n) % n;  // a generator out of contract must not read out of bounds
  return pool[static_cast<std::size_t>(at)];
}

// In-place shuffle; gen.next(n) returns a value in [0, n). Draws run from the
// back: i = size; while i > 1 { k = next(i); --i; swap(list[k], list[i]); }
template <class T, class Gen>
void shuffleGenericList(std::vector<T>& list, Gen& gen) {
  std::size_t i = list.size();
  while (i > 1) {
    std::size_t k = static_cast<std::size_t>(gen.next(static_cast<int>(i)));
    if (k >= i) k %= i;  // a generator out of contract must not write out of bounds
    --i;
    using std::swap;
    swap(list[k], list[i]);
  }
}

}  // namespace varnel

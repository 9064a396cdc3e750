#pragma once
#include <cstddef>
#include <utility>
#include <vector>

#include "board/shape.h"

namespace varnel {

// The deal pool: index k appears weight(k) times, for k below n (clamped to
// the catalogue size). A draw is then a single uniform index into the pool.
std::vector<int> fillPool(const std::vector<Shape>& shapes, int n);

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

/*
 * Builds the deal pool, summing weights first to reserve once; zero or negative weights add
 * nothing, so weights 2, 0, 1 give the pool 0, 0, 2.
 */
#include "rules/probability_pool.h"

#include <algorithm>

namespace varnel {

std::vector<int> fillPool(const std::vector<Shape>& shapes, int n) {
  const int limit = std::clamp(n, 0, static_cast<int>(shapes.size()));
  std::size_t total = 0;
  for (int k = 0; k < limit; ++k) total += static_cast<std::size_t>(std::max(0, shapes[k].weight));
  std::vector<int> pool;
  pool.reserve(total);
  for (int k = 0; k < limit; ++k) pool.insert(pool.end(), static_cast<std::size_t>(std::max(0, shapes[k].weight)), k);
  return pool;
}

}  // namespace varnel

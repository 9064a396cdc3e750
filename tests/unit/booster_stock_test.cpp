// Reading a booster stock back from the preference store.
#include <gtest/gtest.h>

#include <climits>

#include "rewards/booster_manager.h"

namespace varnel {
namespace {

// A missing value takes the default, here 2, without a problem, since a first start has nothing
// stored.
TEST(StoredStock, ReadsCountsAndReplacesWhatIsNotOne) {
  using V = plat::PrefStore::Value;
  struct Case {
    const char* what;
    std::optional<V> stored;
    int count;
    bool problem;
  };
  // Text counts only if the whole of it is a number: "3" reads as 3, while "4x" gives the default
  // 2 and a problem. Zero is a real count and must not turn into the default.
  const Case cases[] = {
      {"missing", std::nullopt, 2, false},
      {"a count", V{7}, 7, false},
      {"zero", V{0}, 0, false},
      {"the largest count", V{INT_MAX}, INT_MAX, false},
      {"a count as text", V{std::string("3")}, 3, false},
      {"below zero", V{-1}, 2, true},
      {"below zero as text", V{std::string("-5")}, 2, true},
      {"words", V{std::string("many")}, 2, true},
      {"empty text", V{std::string("")}, 2, true},
      {"a number with more after it", V{std::string("4x")}, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const StoredStock read = readStoredStock(c.stored, 2);
    EXPECT_EQ(read.count, c.count);
    EXPECT_EQ(!read.problem.empty(), c.problem) << read.problem;
  }
}

}  // namespace
}  // namespace varnel

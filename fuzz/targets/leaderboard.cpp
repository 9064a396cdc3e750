// The local leaderboard's stored list: every readable score is a whole
// number of at least 0, and the kept list writes back to itself.
#include <string>
#include <vector>

#include "engine/services.h"
#include "targets/fuzz_input.h"

VARNEL_FUZZ_ENTRY {
  using namespace varnel::fuzz;
  using plat::LocalServices;
  const std::string input(text(data, size));
  std::vector<std::string> bad;
  const std::vector<std::int64_t> scores = LocalServices::parseScores(input, &bad);
  for (std::int64_t s : scores) require(s >= 0, "a negative score");
  std::vector<std::int64_t> kept;
  for (std::int64_t s : scores) kept = LocalServices::withScore(kept, s);
  require(kept.size() <= LocalServices::kKept, "more than the kept scores");
  const std::string written = LocalServices::formatScores(kept);
  std::vector<std::string> none;
  require(LocalServices::parseScores(written, &none) == kept && none.empty(), "the kept list does not read back");
  return 0;
}

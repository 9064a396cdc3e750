#pragma once
#include <optional>
#include <string>

#include "engine/prefs.h"

namespace varnel {

// A stored booster stock as read from the preference store: missing gives
// the starting stock quietly; a negative count, or text that is not a whole
// number, gives the starting stock and a `problem` to log.
struct StoredStock {
  int count = 0;
  std::string problem;
};
StoredStock readStoredStock(const std::optional<plat::PrefStore::Value>& value, int missing);

}  // namespace varnel

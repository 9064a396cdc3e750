/*
 * Turns a stored preference, integer or text, into a stock count. A rejected value yields
 * `missing` and a problem that quotes what was stored: the integer -3 gives "-3 is below 0".
 */
#include "rewards/booster_stock.h"

#include <cstdint>

#include "rules/xml_input.h"

namespace varnel {

StoredStock readStoredStock(const std::optional<plat::PrefStore::Value>& value, int missing) {
  if (!value) return {missing, {}};
  std::optional<int> n;
  std::string shown;
  if (const auto* i = std::get_if<std::int32_t>(&*value)) {
    n = *i;
    shown = std::to_string(*i);
  } else {
    shown = "'" + std::get<std::string>(*value) + "'";
    n = parseIntText(std::get<std::string>(*value));
  }
  if (!n) return {missing, shown + " is not a number"};
  if (*n < 0) return {missing, shown + " is below 0"};
  return {*n, {}};
}

}  // namespace varnel

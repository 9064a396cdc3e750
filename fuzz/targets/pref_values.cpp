// Values read back from the preference store: booster stocks (an integer or
// a text), whole-number texts and the stored dates.
#include <cstring>
#include <string>

#include "engine/clock.h"
#include "rewards/booster_stock.h"
#include "rules/xml_input.h"
#include "targets/fuzz_input.h"

VARNEL_FUZZ_ENTRY {
  using namespace varnel;
  using namespace varnel::fuzz;
  quietLog();
  // First byte: which type the store holds; an integer takes the next four.
  if (size >= 5 && data[0] % 2 == 0) {
    std::int32_t n = 0;
    std::memcpy(&n, data + 1, sizeof n);
    const StoredStock stock = readStoredStock(plat::PrefStore::Value(n), 2);
    require(stock.count >= 0, "a negative stock");
    require(stock.problem.empty() == (n >= 0), "a problem for a good stock or none for a bad one");
    require(n < 0 || stock.count == n, "a good stock changed");
    return 0;
  }
  const std::string_view input = size ? text(data + 1, size - 1) : std::string_view();
  const StoredStock stock = readStoredStock(plat::PrefStore::Value(std::string(input)), 2);
  require(stock.count >= 0, "a negative stock");
  if (auto n = parseIntText(input)) {
    require(parseIntText(std::to_string(*n)) == n, "a whole number does not write back");
  }
  if (auto date = plat::DateText::parse(input)) {
    const std::string written = plat::DateText::format(*date);
    require(plat::DateText::parse(written) == date, "a date does not write back");
    (void)plat::DateText::daysBetween(*date, plat::DateText::today());
  }
  return 0;
}

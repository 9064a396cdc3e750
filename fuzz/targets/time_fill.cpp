// The time bar's stored fill and the number text it is written in.
#include "persistence/mode_state.h"
#include "targets/fuzz_input.h"

VARNEL_FUZZ_ENTRY {
  using namespace varnel;
  using namespace varnel::fuzz;
  const std::string_view input = text(data, size);
  if (auto fill = readTimeFill(input)) {
    require(*fill >= 0 && *fill <= 1, "a fill outside 0..1");
    // Compares the written texts, not the numbers: the first write may round the value, and what
    // has to hold is that writing the value read back gives the same text.
    auto back = readTimeFill(formatNumber(*fill));
    require(back.has_value() && formatNumber(*back) == formatNumber(*fill), "the fill does not write back");
  }
  if (auto n = parseNumber(input)) {
    auto back = parseNumber(formatNumber(*n));
    require(back.has_value(), "a written number does not read");
    require(formatNumber(*back) == formatNumber(*n), "writing is not stable");
  }
  return 0;
}

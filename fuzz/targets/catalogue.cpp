// The piece catalogues as shipped (and as anyone may edit them): every
// loaded piece has cells, the anchor among them, and a prepared footprint.
#include <algorithm>
#include <string>

#include "rules/shape.h"
#include "targets/fuzz_input.h"

VARNEL_FUZZ_ENTRY {
  using namespace varnel;
  using namespace varnel::fuzz;
  quietLog();
  std::string error;
  auto shapes = parseCatalogue(text(data, size), &error, "fuzz");
  if (!shapes) {
    require(!error.empty(), "a refused catalogue without a reason");
    return 0;
  }
  require(!shapes->empty(), "an accepted catalogue without pieces");
  for (const Shape& s : *shapes) {
    require(!s.cells.empty(), "a piece without cells");
    require(std::find(s.cells.begin(), s.cells.end(), Offset{0, 0}) != s.cells.end(), "a piece without its anchor");
    require(s.weight >= 0 && s.weight <= 1000, "a weight out of range");
    require(s.prepared(), "a piece not prepared");
    (void)findShapeByName(*shapes, s.name + "(Clone)");
  }
  return 0;
}

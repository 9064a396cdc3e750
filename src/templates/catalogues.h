#pragma once
#include <vector>

#include "board/hex_layout.h"
#include "board/shape.h"

namespace plat {
class Assets;
}

namespace varnel {

// The piece catalogues and the hexagonal board's lines, read from assets/.
struct Catalogues {
  std::vector<Shape> square;
  std::vector<Shape> hex;
  HexLayout hexLayout;
};

// Loads the data files once; a file that cannot be read logs an error and
// leaves a small built-in set in its place, so the game stays playable.
const Catalogues& loadCatalogues(const plat::Assets& assets);
const Catalogues& catalogues();

}  // namespace varnel

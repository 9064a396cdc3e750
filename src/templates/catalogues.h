#pragma once
#include <string>
#include <vector>

#include "rules/hex_layout.h"
#include "rules/shape.h"

namespace plat {
class Assets;
}

namespace varnel {

// The piece catalogues and the hexagonal board's lines, read from assets/.
struct Catalogues {
  std::vector<Shape> square;
  std::vector<Shape> hex;
  HexLayout hexLayout;
  // Empty when every file was read; else what is wrong, for the player.
  std::string problem;
};

// Loads the data files once. A file that cannot be read is logged and named
// in `problem`: the game does not start without its pieces.
const Catalogues& loadCatalogues(const plat::Assets& assets);
// What keeps the game from starting with these assets (no folder, an
// unreadable catalogue), or empty.
std::string assetProblem(const plat::Assets& assets);
const Catalogues& catalogues();

}  // namespace varnel

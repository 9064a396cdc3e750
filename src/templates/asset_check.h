#pragma once
#include <string>

namespace plat {
class Assets;
}

namespace varnel {

// What keeps the game from starting with these assets, for the player: no
// assets folder, or a picture or a sound the game shows or plays that is
// missing or not a picture or a sound at all; empty when all is there. The
// pieces and the boards are compiled into the game and need no file.
std::string assetProblem(const plat::Assets& assets);

}  // namespace varnel

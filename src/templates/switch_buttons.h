#pragma once
#include "engine/math.h"

namespace plat {
class Node;
class Scene;
}  // namespace plat

namespace varnel {

// The sound, music and theme toggles side by side, centred on `pos`:
// "SoundButton", "MusicButton" and "ThemeButton" under "Switches".
plat::Node* switchButtons(plat::Scene& s, plat::Node* parent, plat::Vec2 pos, float size = 96, float gap = 128);

}  // namespace varnel

#pragma once
#include "engine/math.h"
#include "engine/translation.h"

namespace plat {
class Button;
class Node;
class Scene;
}  // namespace plat

namespace varnel {

// The sound, music and theme toggles side by side, centred on `pos`:
// "SoundButton", "MusicButton" and "ThemeButton" under "Switches".
plat::Node* switchButtons(plat::Scene& s, plat::Node* parent, plat::Vec2 pos, float size = 96, float gap = 128);

// One of the play switches (PlaySettings `key`) as a row: its name on the
// left and a drawn switch on the right whose knob and colour show its state.
// The whole row takes the tap.
plat::Button* settingRow(plat::Scene& s, plat::Node* parent, const char* name, const char* key, plat::Msg label,
                         plat::Vec2 size, plat::Vec2 pos);

}  // namespace varnel

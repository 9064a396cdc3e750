#pragma once
#include <string>

namespace plat {
class Scene;
}

namespace varnel {

// Plays a sound effect by clip name through AudioManager, so the sound
// switch silences it.
void playSfx(plat::Scene& scene, const std::string& clip);

}  // namespace varnel

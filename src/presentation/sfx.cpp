#include "presentation/sfx.h"

#include "engine/audio.h"
#include "engine/engine.h"
#include "presentation/audio_manager.h"

namespace varnel {

void playSfx(plat::Scene& scene, const std::string& clip) {
  // Through the sound switch; a scene without one (a bare test scene) plays directly.
  if (AudioManager* audio = AudioManager::instance()) {
    audio->PlayOneShotClip(clip);
    return;
  }
  if (auto* e = scene.engine()) e->audio().playEffect(clip);
}

}  // namespace varnel

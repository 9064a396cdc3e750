#include "presentation/sfx.h"

#include "platform/audio.h"
#include "platform/engine.h"

namespace varnel {

void playSfx(plat::Scene& scene, const std::string& clip) {
  if (auto* e = scene.engine()) e->audio().playEffect(clip);
}

}  // namespace varnel

/*
 * Shows or hides the panel by switching and scaling its child nodes, leaving the panel's own node
 * alone.
 */
#include "gameplay/pause_panel.h"

#include "engine/engine.h"
#include "engine/node.h"
#include "presentation/play_settings.h"

namespace varnel {

void PausePanel::awake() {
  for (plat::Node* c : node().children()) c->setActive(on_);
}

void PausePanel::SetBool(const std::string& flag, bool value) {
  // Repeating the current value stops here, so a pop already under way is not restarted.
  if (flag != "On" || value == on_) return;
  on_ = value;
  plat::Engine* engine = scene().engine();
  for (plat::Node* c : node().children()) {
    if (!engine) {
      c->setActive(value);
      continue;
    }
    // A shrink left running would hide the child after a reopen.
    engine->tweens().stopAll(c);
    // With less motion asked for it appears and goes at once.
    if (PlaySettings::on(scene(), PlaySettings::kReduceMotion)) {
      c->setLocalScale({1, 1, 1});
      c->setActive(value);
      continue;
    }
    if (value) {
      c->setActive(true);
      c->setLocalScale({0.85f, 0.85f, 1});
      engine->tweens().scale(c, {1, 1, 1}, 0.25).setEase(plat::Ease::OutBack);
    } else {
      // The child may be destroyed before the shrink ends, so the callback checks a ref.
      plat::Ref<plat::Node> r = c->ref();
      engine->tweens().scale(c, {0.85f, 0.85f, 1}, 0.12).setEase(plat::Ease::InQuad).onComplete([r] {
        if (r) r->setActive(false);
      });
    }
  }
}

}  // namespace varnel

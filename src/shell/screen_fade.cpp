/*
 * Softens a change of screen with a background picture that fades out on top, while the new
 * content moves into place. play finds the veil under "EffectCanvas", or builds it, and restarts
 * it; update then counts the time, lowers the picture's alpha and switches the node off at the
 * end. enter works apart from the veil, through tweens on the content itself.
 */
#include "shell/screen_fade.h"

#include <algorithm>

#include "engine/ease.h"
#include "engine/engine.h"
#include "engine/tween.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/ui_image.h"
#include "presentation/play_settings.h"
#include "presentation/theme_manager.h"
#include "templates/ui_builder.h"

namespace varnel {

void ScreenFade::enter(plat::Node* content) {
  if (!content) return;
  plat::Scene& scene = content->scene();
  plat::Engine* engine = scene.engine();
  if (!engine || PlaySettings::on(scene, PlaySettings::kReduceMotion)) return;
  constexpr float kRise = 48, kFrom = 0.94f;
  // Tweens left from an earlier entrance would pull against the new ones, so they are stopped
  // before the start values are set.
  engine->tweens().stopAll(content, false);
  content->setAnchoredPosition({0, -kRise});
  content->setLocalScale({kFrom, kFrom, 1});
  // The resting place is fixed at {0, 0} with scale 1, whatever the content had before, so content
  // passed here must be laid out to rest there.
  engine->tweens().moveAnchored(content, {0, 0}, kSeconds).setEase(plat::Ease::OutQuad);
  engine->tweens().scale(content, {1, 1, 1}, kSeconds).setEase(plat::Ease::OutQuad);
}

void ScreenFade::play(plat::Scene& scene) {
  plat::Node* canvas = scene.find("EffectCanvas");
  if (!canvas) return;
  plat::Node* veil = canvas->findChild(kName);
  if (!veil) {
    veil = ui::stretch(scene, canvas, kName);
    // Below the effects that fly over the screens.
    veil->setSiblingIndex(0);
    ui::image(veil, "", plat::Color::white(), false);
    veil->addComponent<ScreenFade>();
  }
  auto* fade = veil->getComponent<ScreenFade>();
  if (!fade) return;
  const bool reduced = PlaySettings::on(scene, PlaySettings::kReduceMotion);
  fade->restart(reduced ? kReducedSeconds : kSeconds, currentThemeIsDark());
}

void ScreenFade::restart(float seconds, bool dark) {
  elapsed_ = 0;
  seconds_ = seconds;
  if (auto* img = node().getComponent<plat::Image>()) {
    img->sprite = dark ? "background_dark" : "background_light";
    // The last fade left the alpha near 0; white makes the veil opaque again.
    img->color = plat::Color::white();
  }
  node().setActive(true);
}

float ScreenFade::opacity() const {
  if (!node().activeInHierarchy()) return 0;
  const float t = std::clamp(elapsed_ / seconds_, 0.0f, 1.0f);
  // Eased at both ends: a quarter of the way through, InOutQuad gives 0.125 and the veil is still
  // 0.875 opaque; half way it is 0.5.
  return 1.0f - plat::applyEase(plat::Ease::InOutQuad, t);
}

void ScreenFade::update() {
  elapsed_ += float(scene().deltaTime());
  if (elapsed_ >= seconds_) {
    node().setActive(false);
    return;
  }
  if (auto* img = node().getComponent<plat::Image>()) img->color = plat::Color{1, 1, 1, opacity()};
}

}  // namespace varnel

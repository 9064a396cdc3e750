/*
 * Each update slides the streak along one axis and lowers its image's alpha with its age. The
 * motion setting is read once, on the first update, so a later change leaves a running streak as
 * it is.
 */
#include "presentation/clear_row.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/scene.h"
#include "engine/ui_image.h"
#include "presentation/play_settings.h"

namespace varnel {

void ClearRow::update() {
  const float dt = float(scene().deltaTime());
  plat::Vec2 dir{1, 0};
  switch (positionMove) {
    case PositionMove::right: dir = {1, 0}; break;
    case PositionMove::left: dir = {-1, 0}; break;
    case PositionMove::up: dir = {0, 1}; break;
    case PositionMove::down: dir = {0, -1}; break;
  }
  // With less motion asked for the streak fades where it stands.
  if (still_ < 0) still_ = PlaySettings::on(scene(), PlaySettings::kReduceMotion) ? 1 : 0;
  plat::Vec2 p = node().anchoredPosition();
  if (still_ == 0) node().setAnchoredPosition({p.x + dir.x * speed * dt, p.y + dir.y * speed * dt});
  age_ += dt;
  if (fadeTime <= 0) return;
  if (auto* img = node().getComponent<plat::Image>()) {
    // Negative means not yet read; the fade scales the image's own opacity, so age 0.2 of 0.8
    // leaves 75% of it.
    if (startAlpha_ < 0) startAlpha_ = img->color.a;
    img->color.a = startAlpha_ * std::max(0.0f, 1 - age_ / fadeTime);
  }
}

}  // namespace varnel

#include "modes/trail_time_mode.h"

#include <cmath>
#include <numbers>

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "engine/ui_image.h"
#include "presentation/play_settings.h"

namespace varnel {

void TrailTimeMode::Active(plat::Node* to) {
  if (!to) return;
  target = to->ref();
  const plat::Vec3 from = node().worldPosition();
  const plat::Vec3 at = to->worldPosition();
  // The flight runs in the parent's space: when the screen shakes under a
  // trail, trail and bar move together and the trail still lands.
  const plat::Affine parentWorld = node().parent() ? node().parent()->worldMatrix() : plat::Affine{};
  plat::Vec3 goal = parentWorld.inverse().apply(at);
  goal.z = node().localPosition().z;
  if (plat::Engine* engine = scene().engine()) engine->tweens().moveLocal(&node(), goal, kFlightSeconds);
  // With less motion asked for nothing is seen flying: the bar shows the gain.
  if (PlaySettings::on(scene(), PlaySettings::kReduceMotion))
    for (plat::Image* img : node().getComponentsInChildren<plat::Image>()) img->color.a = 0;
  const float dx = at.x - from.x, dy = at.y - from.y;
  if (dx != 0 || dy != 0) node().setLocalRotationZ(std::atan2(-dy, -dx) * 180.0f / std::numbers::pi_v<float>);
}

void TrailTimeMode::update() {
  plat::Node* to = target.get();
  if (!to || arrived_) return;
  const plat::Vec3 p = node().worldPosition(), t = to->worldPosition();
  if (std::hypot(p.x - t.x, p.y - t.y) >= kArrivedWithin) return;
  arrived_ = true;
  scene().destroy(&node());
}

}  // namespace varnel

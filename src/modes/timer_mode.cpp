/*
 * Paints the time bar from the units it is handed. show clamps them, starts the burst on the step
 * to full, and then updates fill, colour and highlight where they differ.
 */
#include "modes/timer_mode.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/scene.h"
#include "engine/ui_image.h"
#include "rules/time_bar.h"

namespace varnel {

namespace {
constexpr int kHighlightFrom = 700;
}  // namespace

float TimerMode::fill() const {
  const plat::Image* img = timeFillImage.get();
  return img ? img->fillAmount : 0.0f;
}

void TimerMode::show(int units, bool draining) {
  units = std::clamp(units, 0, kBarFull);
  // With full at 1000, 990 then 1000 bursts but 1000 twice does not. The starting -1 keeps a bar
  // that is first shown full from bursting.
  if (units >= kBarFull && shownUnits_ < kBarFull && shownUnits_ >= 0) {
    if (plat::Node* n = eff_boom.get()) n->setActive(true);
    // Stops an earlier countdown, which would hide the new burst before its 2 s are up.
    stopAllSequences();
    startSequence(HideBoom());
  }
  shownUnits_ = units;
  downTimeFill = draining;
  if (plat::Image* img = timeFillImage.get()) {
    const float f = barFraction(units);
    if (img->fillAmount != f) img->setFillAmount(f);
    const plat::Color c = draining ? colorDownFill : colorGetFill;
    if (img->color != c) img->color = c;
  }
  if (plat::Node* n = effect.get(); n && n->activeSelf() != (units >= kHighlightFrom))
    n->setActive(units >= kHighlightFrom);
}

plat::Sequence TimerMode::HideBoom() {
  co_await plat::Wait{2.0};
  if (plat::Node* n = eff_boom.get()) n->setActive(false);
}

}  // namespace varnel

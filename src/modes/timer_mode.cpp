#include "modes/timer_mode.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/scene.h"
#include "engine/ui_image.h"

namespace varnel {

namespace {
constexpr float kHighlightFrom = 0.7f;
// Ten gains of 0.1 add up to a little under 1 in floats; they mean a full bar.
constexpr float kFullSlack = 1e-5f;
}  // namespace

// A game restored before this start has already woken the bar.
void TimerMode::start() {
  if (!woken_) setEnabled(false);
}

float TimerMode::fill() const {
  const plat::Image* img = timeFillImage.get();
  return img ? img->fillAmount : 0.0f;
}

void TimerMode::SetFillAmount(float fillAmount) {
  float f = std::clamp(fillAmount, 0.0f, 1.0f);
  if (f > 1.0f - kFullSlack) f = 1.0f;
  if (plat::Image* img = timeFillImage.get()) img->setFillAmount(f);
}

float TimerMode::GetFillAmount() {
  const float f = fill();
  if (f >= 1.0f) {
    if (plat::Node* n = eff_boom.get()) n->setActive(true);
    startSequence(HideBoom());
  }
  return f;
}

plat::Sequence TimerMode::HideBoom() {
  co_await plat::Wait{2.0};
  if (plat::Node* n = eff_boom.get()) n->setActive(false);
}

void TimerMode::SetTime(int block) {
  sparksComing_ = std::max(0, sparksComing_ - std::max(block, 0));
  SetFillAmount(fill() + float(block) * fillDestroyBlock);
  elapsedTime = 0;
  downTimeFill = false;
  woken_ = true;
  setEnabled(true);
  if (plat::Image* img = timeFillImage.get()) img->color = colorGetFill;
  if (fill() >= kHighlightFrom)
    if (plat::Node* n = effect.get()) n->setActive(true);
}

void TimerMode::sparksComing(int n) { sparksComing_ += std::max(n, 0); }

float TimerMode::timeFill() const {
  const float f = std::min(1.0f, fill() + float(sparksComing_) * fillDestroyBlock);
  return f > 1.0f - kFullSlack ? 1.0f : f;
}

void TimerMode::Reset() {
  SetFillAmount(0);
  if (plat::Node* n = effect.get()) n->setActive(false);
}

void TimerMode::restoreTimeFill(float f) {
  SetFillAmount(f);
  SetTime(0);
}

void TimerMode::fixedUpdate() {
  if (!downTimeFill) {
    elapsedTime += float(plat::Scene::kFixedStep);
    // Steps of 0.02 s summed in floats may fall short of 0.5 by a hair.
    if (elapsedTime + 1e-4f >= waitTimeDownFill) {
      downTimeFill = true;
      if (plat::Image* img = timeFillImage.get()) img->color = colorDownFill;
    }
    return;
  }
  SetFillAmount(fill() - fillDownRatio);
  if (fill() < kHighlightFrom)
    if (plat::Node* n = effect.get()) n->setActive(false);
}

}  // namespace varnel

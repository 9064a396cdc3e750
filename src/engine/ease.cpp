/*
 * Maps progress, clamped to 0..1 first, onto the chosen curve.
 */
#include "engine/ease.h"

#include <algorithm>
#include <cmath>

namespace plat {

float applyEase(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  constexpr float kBack = 1.70158f;
  switch (ease) {
    // The formula alone would end at 1 - 2^-10, about 0.999, so the end is set exactly.
    case Ease::OutExpo: return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::OutBack: {
      float u = t - 1.0f;
      // At t = 0.5, u is -0.5 and the result about 1.088, already past the end.
      return 1.0f + (kBack + 1.0f) * u * u * u + kBack * u * u;
    }
    case Ease::InBack: return (kBack + 1.0f) * t * t * t - kBack * t * t;
    case Ease::Linear: return t;
    case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InQuad: return t * t;
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
  }
  return t;
}

}  // namespace plat

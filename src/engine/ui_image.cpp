/*
 * Works out whether an image shows, in which colour, and which polygon of its rectangle is filled.
 * fillPolygon() settles the full and empty cases first, then cuts a strip with corners() or a
 * wedge around the centre with radial(). Angles and origins take y as growing upwards.
 */
#include "engine/ui_image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/node.h"

namespace plat {

namespace {
std::vector<Vec2> corners(Rect r) { return {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}}; }

// Point where the ray from the centre at `angle` (radians, counter-clockwise
// from +x) leaves the rectangle.
Vec2 boundaryPoint(Rect r, float angle) {
  Vec2 c = r.center();
  float dx = std::cos(angle), dy = std::sin(angle);
  // Distance along the ray to the vertical sides, and below it to the horizontal ones; the nearer
  // is the exit. A ray parallel to a pair of sides gets infinity, so the other pair decides: at
  // angle 0 a 10 x 4 rectangle is left 5 from its centre.
  float tx = std::fabs(dx) > 1e-6f ? (r.w / 2) / std::fabs(dx) : INFINITY;
  float ty = std::fabs(dy) > 1e-6f ? (r.h / 2) / std::fabs(dy) : INFINITY;
  float t = std::min(tx, ty);
  return {c.x + dx * t, c.y + dy * t};
}

std::vector<Vec2> radial(Rect r, FillOrigin origin, bool clockwise, float amount) {
  constexpr float pi = std::numbers::pi_v<float>;
  float start = 0;
  switch (origin) {
    case FillOrigin::Bottom: start = -pi / 2; break;
    case FillOrigin::Right: start = 0; break;
    case FillOrigin::Top: start = pi / 2; break;
    case FillOrigin::Left: start = pi; break;
  }
  // Must not be zero, as it divides below; fillPolygon() calls this only with an amount strictly
  // between 0 and 1.
  float sweep = 2 * pi * amount * (clockwise ? -1.0f : 1.0f);
  std::vector<Vec2> out{r.center(), boundaryPoint(r, start)};
  // Corners the sweep passes must be part of the outline.
  float cornerAngles[4] = {std::atan2(-r.h, -r.w), std::atan2(-r.h, r.w), std::atan2(r.h, r.w), std::atan2(r.h, -r.w)};
  std::vector<float> passes;
  for (float ca : cornerAngles) {
    // atan2 stays within one turn around zero, while start plus sweep can run from -2.5 pi to 3
    // pi, so each corner is tried at whole-turn offsets. For a square filled a quarter
    // counter-clockwise from the right, the corner at pi/4 gives rel 0.5 and is kept.
    for (int k = -2; k <= 2; ++k) {
      float a = ca + 2 * pi * float(k);
      float rel = (a - start) / sweep;  // fraction of the sweep at which the corner is reached
      if (rel > 0 && rel < 1) passes.push_back(rel);
    }
  }
  // The corners were tested in a fixed order; the outline needs them in the order the sweep meets
  // them, in either direction.
  std::sort(passes.begin(), passes.end());
  for (float rel : passes) out.push_back(boundaryPoint(r, start + sweep * rel));
  out.push_back(boundaryPoint(r, start + sweep));
  return out;
}
}  // namespace

void Image::setFillAmount(float f) { fillAmount = std::clamp(f, 0.0f, 1.0f); }

Color Image::drawColor() const { return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a}; }

bool Image::visible() const {
  if (!isActiveAndEnabled() || drawColor().a <= 0) return false;
  return fillMethod == FillMethod::None || fillAmount > 0;
}

std::vector<Vec2> Image::fillPolygon(Rect r) const {
  // Clamped here as well, so the result does not rely on the value having come through
  // setFillAmount().
  float f = std::clamp(fillAmount, 0.0f, 1.0f);
  if (fillMethod == FillMethod::None || f >= 1) return corners(r);
  if (f <= 0) return {};
  switch (fillMethod) {
    case FillMethod::Horizontal: {
      float w = r.w * f;
      // From the right the strip keeps the right edge: width 100 at 0.3 starts 70 in. Any other
      // origin fills from the left.
      return corners({fillOrigin == FillOrigin::Right ? r.x + r.w - w : r.x, r.y, w, r.h});
    }
    case FillMethod::Vertical: {
      float h = r.h * f;
      // The top edge is at r.y + r.h, so a fill from the top starts h below it.
      return corners({r.x, fillOrigin == FillOrigin::Top ? r.y + r.h - h : r.y, r.w, h});
    }
    case FillMethod::Radial360: return radial(r, fillOrigin, fillClockwise, f);
    case FillMethod::None: break;
  }
  return corners(r);
}

}  // namespace plat

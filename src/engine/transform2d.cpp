/*
 * Builds, combines and inverts transforms whose columns (a, b) and (c, d) are the images of the x
 * and y axes. The z offset is only added or negated and never mixes with x and y.
 */
#include "engine/transform2d.h"

#include <numbers>

namespace plat {

// Scales first, then rotates, then translates: 90 degrees with scale (2, 1) sends (1, 0) to about
// (0, 2).
Affine Affine::trs(Vec3 t, float rotZDegrees, Vec3 s) {
  float rad = rotZDegrees * std::numbers::pi_v<float> / 180.0f;
  float cs = std::cos(rad), sn = std::sin(rad);
  Affine m;
  m.a = cs * s.x;
  m.b = sn * s.x;
  m.c = -sn * s.y;
  m.d = cs * s.y;
  m.tx = t.x;
  m.ty = t.y;
  m.tz = t.z;
  return m;
}

// The result applies o first, then this transform.
Affine Affine::operator*(const Affine& o) const {
  Affine m;
  m.a = a * o.a + c * o.b;
  m.b = b * o.a + d * o.b;
  m.c = a * o.c + c * o.d;
  m.d = b * o.c + d * o.d;
  m.tx = a * o.tx + c * o.ty + tx;
  m.ty = b * o.tx + d * o.ty + ty;
  m.tz = tz + o.tz;
  return m;
}

Affine Affine::inverse() const {
  float det = a * d - b * c;
  Affine m;
  if (std::fabs(det) < 1e-12f) {
    // A zero scale collapses everything onto the origin; invert translation only.
    m.tx = -tx;
    m.ty = -ty;
    m.tz = -tz;
    return m;
  }
  float inv = 1.0f / det;
  m.a = d * inv;
  m.b = -b * inv;
  m.c = -c * inv;
  m.d = a * inv;
  // Uses the already inverted matrix: with a = d = 2 and tx = 6, m.a is 0.5 and m.tx is -3.
  m.tx = -(m.a * tx + m.c * ty);
  m.ty = -(m.b * tx + m.d * ty);
  m.tz = -tz;
  return m;
}

// Column lengths, so the sign of a mirroring scale is lost.
Vec2 Affine::scale() const { return {std::sqrt(a * a + b * b), std::sqrt(c * c + d * d)}; }

float Affine::rotationDegrees() const { return std::atan2(b, a) * 180.0f / std::numbers::pi_v<float>; }

}  // namespace plat

#pragma once
#include "engine/math.h"

namespace plat {

// 2D affine transform (rotation about z, scale, translation) plus a z offset.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0, tz = 0;

  static Affine trs(Vec3 t, float rotZDegrees, Vec3 s);
  Affine operator*(const Affine& o) const;
  Vec3 apply(Vec3 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, p.z + tz}; }
  Vec2 applyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  Affine inverse() const;
  Vec2 scale() const;
  float rotationDegrees() const;
};

}  // namespace plat
